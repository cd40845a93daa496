/*
 * Simulates an elastic sheet on a square grid, with each quantity in its own flat float array
 * indexed by row * n + column. A frame starts with BeginFrame, which resets which points may move,
 * followed by one PressFinger per finger, StepPhysics, then ComputeNormalsAndUvs on the finished
 * shape. PressFinger and StepPhysics swap the p and q position buffers and read from q while
 * writing p, so p holds the current shape between calls. The free array links the passes: pressing
 * zeroes entries, and the physics multiplies by them.
 */
#include "limit_lattice.h"

#include <algorithm>
#include <cmath>

namespace gloop::bench {

namespace {
// Offsets from a point to its spring partner: right, down, diagonal, then the same three at double
// distance with less strength. On 41 points the last direction is an index offset of 2 + 2 * 41 =
// 84.
const int kDx[6] = {1, 0, 1, 2, 0, 2};
const int kDy[6] = {0, 1, 1, 0, 2, 2};
const float kStrength[6] = {1, 1, 1, 0.7f, 0.7f, 0.7f};
const float kStickiness = 0;  // the default
}  // namespace

// Needs at least 2 points a side, because the spacing divides by n - 1.
LimitLattice::LimitLattice(int points) : n_(points), count_(points * points) {
    for (auto* v : {&px_, &py_, &pz_, &qx_, &qy_, &qz_, &ox_, &oy_, &oz_, &vx_, &vy_, &vz_, &free_, &permanentFree_,
                    &nx_, &ny_, &nz_, &u_, &v_})
        v->assign(count_, 0.0f);
    for (auto* v : {&fx_, &fy_, &fz_, &faceUx_, &faceUy_, &faceUz_}) v->assign(count_, 0.0f);
    for (auto* v : {&cx_, &cy_, &cz_}) v->assign(n_, 0.0f);
    const int mid = n_ / 2;
    const float rim = 0.6f * n_;
    for (int i = 0; i < n_; ++i)
        for (int j = 0; j < n_; ++j) {
            const int k = j + i * n_;
            ox_[k] = xSize_ * j / (n_ - 1) - xSize_ * 0.5f;
            oy_[k] = ySize_ * i / (n_ - 1) - ySize_ * 0.5f;
            const float dj = float(j - mid), di = float(i - mid);
            // A shallow dome towards negative z. With 41 points the rim is 24.6 and the centre
            // lies at -0.1 * 24.6 / 41 = -0.06; the max keeps corners beyond the rim at 0 instead
            // of taking the root of a negative number.
            oz_[k] = -0.01f * xSize_ * std::sqrt(std::max(0.0f, rim * rim - dj * dj - di * di)) / n_;
            // The outer border is pinned for good; the finger and spring passes rely on it as
            // their fixed frame.
            permanentFree_[k] = (i == 0 || j == 0 || i == n_ - 1 || j == n_ - 1) ? 0.0f : 1.0f;
        }
    px_ = qx_ = ox_;
    py_ = qy_ = oy_;
    pz_ = qz_ = oz_;
    for (int d = 0; d < 6; ++d) {
        rest_[d].assign(count_, 0.0f);
        for (int y = 0; y + kDy[d] < n_; ++y)
            for (int x = 0; x + kDx[d] < n_; ++x) {
                const int a = x + y * n_, b = a + kDx[d] + kDy[d] * n_;
                const float ex = ox_[b] - ox_[a], ey = oy_[b] - oy_[a], ez = oz_[b] - oz_[a];
                // Measured on the domed shape and stored at the first end, so the untouched sheet
                // starts with its springs unstretched.
                rest_[d][a] = std::sqrt(ex * ex + ey * ey + ez * ez);
            }
    }
}

void LimitLattice::BeginFrame() { free_ = permanentFree_; }

// Pulls points near the finger along with its movement, lifts them in z and marks them as held. It
// presses in every case except a release, even when both flags are false, so call it only for a
// finger that is down or has just lifted.
void LimitLattice::PressFinger(float lastX, float lastY, float nowX, float nowY, bool set, bool lastSet) {
    px_.swap(qx_);
    py_.swap(qy_);
    pz_.swap(qz_);
    // The loops below write only a window around the finger, so p must first be a full copy or the
    // rest of the sheet would fall back to an older shape.
    std::copy(qx_.begin(), qx_.end(), px_.begin());
    std::copy(qy_.begin(), qy_.end(), py_.begin());
    std::copy(qz_.begin(), qz_.end(), pz_.begin());
    const float dx = nowX - lastX, dy = nowY - lastY;
    const float move = std::sqrt(dx * dx + dy * dy);
    // One sample per 0.4 units of movement, from 1 to 5: a move of 1.0 gives ceil(2.5) = 3, placed
    // at 0, 1/3 and 2/3 of the path.
    const int samples = std::clamp(int(std::ceil(move / 0.4f)), 1, 5);
    const bool release = !set && lastSet;
    const float spacing = xSize_ / (n_ - 1);
    const float limit = 0.2f * xSize_;
    const int n = n_;
    float* __restrict nx = px_.data();
    float* __restrict ny = py_.data();
    float* __restrict nz = pz_.data();
    const float* __restrict x = qx_.data();
    const float* __restrict y = qy_.data();
    const float* __restrict z = qz_.data();
    float* __restrict vz = vz_.data();
    float* __restrict fr = free_.data();
    for (int s = 0; s < samples; ++s) {
        const float fx = lastX + dx * (float(s) / samples), fy = lastY + dy * (float(s) / samples);
        // The window from rest coordinates, two extra columns for drift.
        const int x0 = std::max(1, int((fx - 1 + xSize_ * 0.5f) / spacing) - 2);
        // Clamping to 1..n-2 guarantees the four neighbours read below. A finger far off the sheet
        // gives an empty range.
        const int x1 = std::min(n - 2, int((fx + 1 + xSize_ * 0.5f) / spacing) + 2);
        const int y0 = std::max(1, int((fy - 1 + ySize_ * 0.5f) / spacing) - 2);
        const int y1 = std::min(n - 2, int((fy + 1 + ySize_ * 0.5f) / spacing) + 2);
        if (release) {
            for (int r = y0; r <= y1; ++r)
#pragma GCC ivdep
                for (int c = x0; c <= x1; ++c) {
                    const int i = r * n + c;
                    const float ex = x[i] - fx, ey = y[i] - fy;
                    const float q = ex * ex + ey * ey;
                    const float w = 1.0f / (1.0f + std::exp(-9.0f * ((1.0f - std::sqrt(q)) * 2.0f - 0.5f)));
                    vz[i] += (q <= 1.0f && w > 0.25f) ? -2.0f * kStickiness : 0.0f;
                }
            continue;
        }
        for (int r = y0; r <= y1; ++r) {
            const int row = r * n;
#pragma GCC ivdep
            for (int c = x0; c <= x1; ++c) {
                const int i = row + c;
                const float ex = x[i] - fx, ey = y[i] - fy;
                const float q = ex * ex + ey * ey;
                // A smooth falloff: nearly 1 at the centre, 0.5 at distance 0.75. The 0.25 cut-off
                // below makes the real reach about 0.81, not 1.
                const float w = 1.0f / (1.0f + std::exp(-9.0f * ((1.0f - std::sqrt(q)) * 2.0f - 0.5f)));
                const bool in = q <= 1.0f && w > 0.25f;
                const float cx = x[i] + w * dx, cy = y[i] + w * dy;
                const float d1 = (cx - x[i + 1]) * (cx - x[i + 1]) + (cy - y[i + 1]) * (cy - y[i + 1]);
                const float d2 = (cx - x[i - 1]) * (cx - x[i - 1]) + (cy - y[i - 1]) * (cy - y[i - 1]);
                const float d3 = (cx - x[i + n]) * (cx - x[i + n]) + (cy - y[i + n]) * (cy - y[i + n]);
                const float d4 = (cx - x[i - n]) * (cx - x[i - n]) + (cy - y[i - n]) * (cy - y[i - n]);
                // If the dragged point would end more than limit (2 units) from any direct
                // neighbour, it keeps its x and y; z still changes.
                const bool stay = std::max(std::max(d1, d2), std::max(d3, d4)) > limit * limit;
                const float a = (0.5f * w + 0.5f) * 3.4f * 0.5f, b = z[i] + w * 0.5f;
                const float z1 = std::min(a, b);
                // Covers 30% of the way to the target height. With z = 0 and w = 1 the target is
                // min(1.7, 0.5) = 0.5, giving 0.15, and averaging with four neighbours at 0 leaves
                // 0.09.
                const float z2 = z1 + (z[i] - z1) * 0.7f;
                const float cz = (6.0f * z2 + z[i + 1] + z[i - 1] + z[i + n] + z[i - n]) / 10.0f;
                nx[i] = in ? (stay ? x[i] : cx) : x[i];
                ny[i] = in ? (stay ? y[i] : cy) : y[i];
                nz[i] = in ? cz : z[i];
                fr[i] = in ? 0.0f : fr[i];
            }
        }
    }
}

// Moves the points by their velocities, which are distances per step, then runs one pass over the
// springs. No copy follows the swap because the first loop writes every point.
void LimitLattice::StepPhysics() {
    px_.swap(qx_);
    py_.swap(qy_);
    pz_.swap(qz_);
    const float keep = 1 - 0.01f, pull = 0.02f;
    float* __restrict x = px_.data();
    float* __restrict y = py_.data();
    float* __restrict z = pz_.data();
    const float* __restrict sx = qx_.data();
    const float* __restrict sy = qy_.data();
    const float* __restrict sz = qz_.data();
    const float* __restrict oz = oz_.data();
    float* __restrict vx = vx_.data();
    float* __restrict vy = vy_.data();
    float* __restrict vz = vz_.data();
    const float* __restrict fr = free_.data();
#pragma GCC ivdep
    for (int i = 0; i < count_; ++i) {
        // A held or pinned point has free 0, so it loses its velocity and stays where it is.
        vx[i] = vx[i] * keep * fr[i];
        vy[i] = vy[i] * keep * fr[i];
        vz[i] = vz[i] * keep * fr[i];
        x[i] = sx[i] + vx[i];
        y[i] = sy[i] + vy[i];
        z[i] = std::clamp(sz[i] + (oz[i] - sz[i]) * pull * fr[i] + vz[i], -6.0f, 6.0f);
    }
    // Each direction: all corrections of a row from the same positions, then applied.
    const int n = n_;
    float* __restrict cx = cx_.data();
    float* __restrict cy = cy_.data();
    float* __restrict cz = cz_.data();
    for (int d = 0; d < 6; ++d) {
        const int off = kDx[d] + kDy[d] * n;
        // Each free end takes 0.49 of the error: a spring of rest 0.25 stretched to 0.30 moves
        // both ends by 0.0245. A held end takes nothing, and its partner does not make up for it.
        const float k = kStrength[d] * 0.49f;
        const float* __restrict rest = rest_[d].data();
        for (int r = 0; r + kDy[d] < n; ++r) {
            const int row = r * n, cols = n - kDx[d];
#pragma GCC ivdep
            for (int c = 0; c < cols; ++c) {
                const int i = row + c, j = i + off;
                const float ex = x[j] - x[i], ey = y[j] - y[i], ez = z[j] - z[i];
                const float m = std::sqrt(ex * ex + ey * ey + ez * ez);
                // Coinciding points have no direction to push in, and the test avoids dividing by
                // zero.
                const float s = m > 0 ? k * (1 - rest[i] / m) : 0.0f;
                cx[c] = ex * s;
                cy[c] = ey * s;
                cz[c] = ez * s;
            }
#pragma GCC ivdep
            // The two ends are applied in separate loops because in the horizontal directions a
            // point can be the first end of one spring and the second end of another; within each
            // loop every index is written once.
            for (int c = 0; c < cols; ++c) {
                const int i = row + c;
                x[i] += cx[c] * fr[i];
                y[i] += cy[c] * fr[i];
                z[i] += cz[c] * fr[i];
                // The velocity takes the same correction, so the springs' pull carries on into the
                // next step.
                vx[i] += cx[c] * fr[i];
                vy[i] += cy[c] * fr[i];
                vz[i] += cz[c] * fr[i];
            }
#pragma GCC ivdep
            for (int c = 0; c < cols; ++c) {
                const int j = row + c + off;
                x[j] -= cx[c] * fr[j];
                y[j] -= cy[c] * fr[j];
                z[j] -= cz[c] * fr[j];
                vx[j] -= cx[c] * fr[j];
                vy[j] -= cy[c] * fr[j];
                vz[j] -= cz[c] * fr[j];
            }
        }
    }
}

void LimitLattice::ComputeNormalsAndUvs() {
    const int n = n_;
    const float* __restrict x = px_.data();
    const float* __restrict y = py_.data();
    const float* __restrict z = pz_.data();
    float* __restrict nx = nx_.data();
    float* __restrict ny = ny_.data();
    float* __restrict nz = nz_.data();
    // Two face cross products per cell, then each vertex sums its six faces.
    const int cw = n - 1;
    float* __restrict ax = fx_.data();
    float* __restrict ay = fy_.data();
    float* __restrict az = fz_.data();
    for (int r = 0; r < n - 1; ++r)
#pragma GCC ivdep
        for (int c = 0; c < cw; ++c) {
            const int a = c + r * n, k = c + r * cw;
            const float e1x = x[a + n] - x[a], e1y = y[a + n] - y[a], e1z = z[a + n] - z[a];
            const float e2x = x[a + n + 1] - x[a], e2y = y[a + n + 1] - y[a], e2z = z[a + n + 1] - z[a];
            const float e3x = x[a + 1] - x[a], e3y = y[a + 1] - y[a], e3z = z[a + 1] - z[a];
            // Lower triangle (a, a+n, a+n+1) and upper (a+n+1, a+1, a) share the diagonal.
            ax[k] = e1y * e2z - e1z * e2y;
            ay[k] = e1z * e2x - e1x * e2z;
            az[k] = e1x * e2y - e1y * e2x;
            faceUx_[k] = e2y * e3z - e2z * e3y;
            faceUy_[k] = e2z * e3x - e2x * e3z;
            faceUz_[k] = e2x * e3y - e2y * e3x;
        }
    const float* __restrict ux = faceUx_.data();
    const float* __restrict uy = faceUy_.data();
    const float* __restrict uz = faceUz_.data();
    for (int r = 1; r < n - 1; ++r)
#pragma GCC ivdep
        for (int c = 1; c < n - 1; ++c) {
            const int i = r * n + c, dl = (c - 1) + (r - 1) * cw, dn = c + (r - 1) * cw, lt = (c - 1) + r * cw,
                      at = c + r * cw;
            // The cross products are not normalised, so larger faces weigh more. The cells up-left
            // and at the vertex give both triangles, the one above only its lower, the one to the
            // left only its upper.
            float sx = ax[dl] + ux[dl] + ax[dn] + ux[lt] + ax[at] + ux[at];
            float sy = ay[dl] + uy[dl] + ay[dn] + uy[lt] + ay[at] + uy[at];
            float sz = az[dl] + uz[dl] + az[dn] + uz[lt] + az[at] + uz[at];
            // Forces every normal towards negative z, even where the sheet folds over.
            sz = -std::fabs(sz);
            // The tiny term turns a zero sum into a zero normal instead of a division by zero.
            // Border normals are not computed and keep their initial zeros.
            const float inv = 1.0f / std::sqrt(sx * sx + sy * sy + sz * sz + 1e-30f);
            nx[i] = sx * inv;
            ny[i] = sy * inv;
            nz[i] = sz * inv;
        }
    float* __restrict u = u_.data();
    float* __restrict v = v_.data();
    const float level = 0.35f;
    for (int r = 1; r < n; ++r)
#pragma GCC ivdep
        for (int c = 1; c < n; ++c) {
            const int i = r * n + c;
            // The sheet position mapped to 0..1, shifted by the slope to the previous point: a
            // rise of 0.1 moves u by -0.035. Row and column 0 have no such neighbour and stay 0.
            u[i] = (x[i] + xSize_ * 0.5f) / xSize_ - (z[i] - z[i - 1]) * level;
            v[i] = (y[i] + ySize_ * 0.5f) / ySize_ - (z[i] - z[i - n]) * level;
        }
}

// For an odd side this is the centre point: with 41 points, 1681 / 2 = 840 = 20 * 41 + 20.
float LimitLattice::Checksum() const { return pz_[count_ / 2] + nz_[count_ / 2] + u_[count_ / 2]; }

}  // namespace gloop::bench
