// The limit reference's sub-step: Jacobi passes over struct-of-arrays data.
#include "limit_cloth.h"

#include <cmath>

namespace gloop::bench {

// Spreads the offsets onto the grid, blurs and normalises it, samples it back at the vertices and
// relaxes the result over the rings. SubStep pulls towards the gx, gy, gz written here, so a new
// skinned pose needs this call first. Nothing is resized: the arrays must already hold n or gridW
// * gridH elements.
void LimitCloth::Smooth(float detail, int passes) {
    for (int i = 0; i < n; ++i) {
        ox[i] = sx[i] - rx[i];
        oy[i] = sy[i] - ry[i];
        oz[i] = sz[i] - rz[i];
    }
    const int cells = gridW * gridH, w = gridW;
    for (int c = 0; c < cells; ++c) cx[c] = cy[c] = cz[c] = cw[c] = 0;
    for (int i = 0; i < n; ++i) {
        const int c = cell[i];
        const float k = weight[i], w00 = (1 - fx[i]) * (1 - fy[i]) * k, w10 = fx[i] * (1 - fy[i]) * k,
                    w01 = (1 - fx[i]) * fy[i] * k, w11 = fx[i] * fy[i] * k;
        // The cell index names the lower corner of a square, so it must not lie in the last column
        // or row. With fx 0.25, fy 0.5 and weight 1 the four shares are 0.375, 0.125, 0.375 and
        // 0.125, which add up to the weight.
        const int at[4] = {c, c + 1, c + w, c + w + 1};
        const float ws[4] = {w00, w10, w01, w11};
        for (int q = 0; q < 4; ++q) {
            cx[at[q]] += ox[i] * ws[q];
            cy[at[q]] += oy[i] * ws[q];
            cz[at[q]] += oz[i] * ws[q];
            cw[at[q]] += ws[q];
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        // The blur reads these copies while it writes the originals; in place, a cell would mix in
        // neighbours that are already blurred.
        tx = cx;
        ty = cy;
        tz = cz;
        tw = cw;
        for (int yy = 1; yy + 1 < gridH; ++yy)
            for (int xx = 1; xx + 1 < w; ++xx) {
                float sx_ = 0, sy_ = 0, sz_ = 0, sw = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Gives 4 at the centre, 2 beside it and 1 at the corners. The sum of 16
                        // is not divided out, because cw grows by the same factor and the division
                        // below cancels it.
                        const float k = static_cast<float>((2 - (dx < 0 ? -dx : dx)) * (2 - (dy < 0 ? -dy : dy)));
                        const int c = (yy + dy) * w + xx + dx;
                        sx_ += tx[c] * k;
                        sy_ += ty[c] * k;
                        sz_ += tz[c] * k;
                        sw += tw[c] * k;
                    }
                const int c = yy * w + xx;
                cx[c] = sx_;
                cy[c] = sy_;
                cz[c] = sz_;
                cw[c] = sw;
            }
    }
    for (int c = 0; c < cells; ++c) {
        // A cell that no vertex reached, even after the blur, has zero weight and becomes a zero
        // offset instead of a division by zero.
        const float inv = cw[c] > 0 ? 1.0f / cw[c] : 0.0f;
        cx[c] *= inv;
        cy[c] *= inv;
        cz[c] *= inv;
    }
    for (int i = 0; i < n; ++i) {
        const int c = cell[i];
        const float a = (1 - fx[i]) * (1 - fy[i]), b = fx[i] * (1 - fy[i]), d = (1 - fx[i]) * fy[i], e = fx[i] * fy[i];
        const float bx = cx[c] * a + cx[c + 1] * b + cx[c + w] * d + cx[c + w + 1] * e;
        const float by = cy[c] * a + cy[c + 1] * b + cy[c + w] * d + cy[c + w + 1] * e;
        const float bz = cz[c] * a + cz[c + 1] * b + cz[c + w] * d + cz[c + w + 1] * e;
        // Detail 0 leaves the grid's value and 1 the original: an offset of 1 over a grid value of
        // 0.6 at detail 0.25 gives 0.7.
        ox[i] = bx + (ox[i] - bx) * detail;
        oy[i] = by + (oy[i] - by) * detail;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < n; ++i) {
            float sx_ = 0, sy_ = 0, sz_ = 0;
            for (int j = ringStart[i]; j < ringStart[i + 1]; ++j) {
                sx_ += ox[ring[j]];
                sy_ += oy[ring[j]];
                sz_ += oz[ring[j]];
            }
            // Moves a free vertex 60% of the way to its ring's weighted sum; a pinned one has k =
            // 0 and keeps its offset.
            const float k = 0.6f * free[i];
            qx[i] = ox[i] + (sx_ * ringWeight[i] - ox[i]) * k;
            qy[i] = oy[i] + (sy_ * ringWeight[i] - oy[i]) * k;
            qz[i] = oz[i] + (sz_ * ringWeight[i] - oz[i]) * k;
        }
        ox.swap(qx);
        oy.swap(qy);
        oz.swap(qz);
    }
    for (int i = 0; i < n; ++i) {
        gx[i] = rx[i] + ox[i];
        gy[i] = ry[i] + oy[i];
        gz[i] = rz[i] + oz[i];
    }
}

// Predicts positions from velocity and pull, corrects them by the edge, bend, fold and distance
// rules in turn, then derives the velocities from the distance moved. Corrections therefore reach
// the next sub-step as velocity. h must not be zero, as the last step divides by it.
void LimitCloth::SubStep(float h, int iterations, float attraction, float damping, float stretch, float lo, float hi,
                         float bend) {
    // Dividing by 1 + damping * h keeps the factor between 0 and 1 for any non-negative damping,
    // where 1 - damping * h could turn negative.
    const float keep = 1.0f / (1.0f + damping * h), pull = attraction * h;
    for (int i = 0; i < n; ++i) {
        px[i] = x[i];
        py[i] = y[i];
        pz[i] = z[i];
        const float f = free[i];
        const float nvx = (vx[i] + (gx[i] - x[i]) * pull) * keep;
        const float nvy = (vy[i] + (gy[i] - y[i]) * pull) * keep;
        const float nvz = (vz[i] + (gz[i] - z[i]) * pull) * keep;
        x[i] = f * (x[i] + nvx * h) + (1 - f) * sx[i];
        y[i] = f * (y[i] + nvy * h) + (1 - f) * sy[i];
        z[i] = f * (z[i] + nvz * h) + (1 - f) * sz[i];
    }
    const int edges = static_cast<int>(ea.size()), tris = static_cast<int>(ta.size());
    // As the cloth: the edge band once, the bends every pass, the fold test once, last.
    for (int i = 0; i < n; ++i) ax[i] = ay[i] = az[i] = 0;
    for (int e = 0; e < edges; ++e) {
        const int a = ea[e], b = eb[e];
        const float dx = x[b] - x[a], dy = y[b] - y[a], dz = z[b] - z[a];
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz) + 1e-12f;
        // Inside the band the goal equals the length and nothing moves. With rest length 1, hi
        // 1.1, stretch 1 and both ends free, a length of 1.3 has an excess of 0.2, so each end
        // moves 0.1.
        const float goal = std::fmin(std::fmax(len, lo * elen[e]), hi * elen[e]);
        const float w = free[a] + free[b] + 1e-12f;
        const float c = stretch * (len - goal) / (len * w);
        ax[a] += dx * c * free[a];
        ay[a] += dy * c * free[a];
        az[a] += dz * c * free[a];
        ax[b] -= dx * c * free[b];
        ay[b] -= dy * c * free[b];
        az[b] -= dz * c * free[b];
    }
    for (int i = 0; i < n; ++i) {
        x[i] += ax[i];
        y[i] += ay[i];
        z[i] += az[i];
    }
    for (int k = 0; k < iterations; ++k) {
        for (int i = 0; i < n; ++i) {
            float sx_ = 0, sy_ = 0, sz_ = 0;
            for (int j = ringStart[i]; j < ringStart[i + 1]; ++j) {
                sx_ += x[ring[j]];
                sy_ += y[ring[j]];
                sz_ += z[ring[j]];
            }
            const float w = free[i] * bend;
            // Compares how far the vertex and its ring's mean have moved from rest: 0.5 against
            // 0.2 gives a correction of -0.3 * bend. Plain assignment replaces the old sums, so no
            // clearing is needed between passes.
            ax[i] = (sx_ * ringWeight[i] - mx[i] - (x[i] - rx[i])) * w;
            ay[i] = (sy_ * ringWeight[i] - my[i] - (y[i] - ry[i])) * w;
            az[i] = (sz_ * ringWeight[i] - mz[i] - (z[i] - rz[i])) * w;
        }
        for (int i = 0; i < n; ++i) {
            x[i] += ax[i];
            y[i] += ay[i];
            z[i] += az[i];
        }
    }
    for (int i = 0; i < n; ++i) ax[i] = ay[i] = az[i] = 0;
    for (int t = 0; t < tris; ++t) {
        const int a = ta[t], b = tb[t], c = tc[t];
        const float abx = x[b] - x[a], aby = y[b] - y[a], abz = z[b] - z[a];
        const float acx = x[c] - x[a], acy = y[c] - y[a], acz = z[c] - z[a];
        const float cx = aby * acz - abz * acy, cy = abz * acx - abx * acz, cz = abx * acy - aby * acx;
        // Half the dot product is the triangle's area as seen along its stored normal, negative
        // once it has flipped. With tmin 0.1, an area of 0.5 is skipped, while -0.5 leaves a gap
        // of 0.6 to close.
        const float gap = tmin[t] - 0.5f * (tnx[t] * cx + tny[t] * cy + tnz[t] * cz);
        if (gap <= 0) continue;
        // Gradients as in the cloth: b (c - a) x n0 / 2, c n0 x (b - a) / 2, a the rest.
        const float gbx = 0.5f * (acy * tnz[t] - acz * tny[t]), gby = 0.5f * (acz * tnx[t] - acx * tnz[t]),
                    gbz = 0.5f * (acx * tny[t] - acy * tnx[t]);
        const float gcx = 0.5f * (tny[t] * abz - tnz[t] * aby), gcy = 0.5f * (tnz[t] * abx - tnx[t] * abz),
                    gcz = 0.5f * (tnx[t] * aby - tny[t] * abx);
        const float gax = -(gbx + gcx), gay = -(gby + gcy), gaz = -(gbz + gcz);
        // The tiny term keeps the division finite when all three corners are pinned; their zero
        // `free` then cancels the correction.
        const float norm = free[a] * (gax * gax + gay * gay + gaz * gaz) +
                           free[b] * (gbx * gbx + gby * gby + gbz * gbz) +
                           free[c] * (gcx * gcx + gcy * gcy + gcz * gcz) + 1e-20f;
        const float l = gap / norm;
        ax[a] += gax * l * free[a];
        ay[a] += gay * l * free[a];
        az[a] += gaz * l * free[a];
        ax[b] += gbx * l * free[b];
        ay[b] += gby * l * free[b];
        az[b] += gbz * l * free[b];
        ax[c] += gcx * l * free[c];
        ay[c] += gcy * l * free[c];
        az[c] += gcz * l * free[c];
    }
    for (int i = 0; i < n; ++i) {
        x[i] += ax[i];
        y[i] += ay[i];
        z[i] += az[i];
    }
    const float inv = 1.0f / h;
    for (int i = 0; i < n; ++i) {
        const float dx = x[i] - sx[i], dy = y[i] - sy[i], dz = z[i] - sz[i];
        const float d2 = dx * dx + dy * dy + dz * dz, m = limit[i];
        // An offset of length 2 with a limit of 0.5 is scaled by 0.25. This runs after the other
        // corrections so that none of them can push a vertex past its limit again.
        const float s = d2 > m * m ? m / std::sqrt(d2 + 1e-20f) : 1.0f;
        x[i] = sx[i] + dx * s;
        y[i] = sy[i] + dy * s;
        z[i] = sz[i] + dz * s;
        // Taken after the clamp, so motion that the limit removed doesn't return as speed. A
        // pinned vertex follows the pose but stores zero velocity.
        vx[i] = (x[i] - px[i]) * inv * free[i];
        vy[i] = (y[i] - py[i]) * inv * free[i];
        vz[i] = (z[i] - pz[i]) * inv * free[i];
    }
}

}  // namespace gloop::bench
