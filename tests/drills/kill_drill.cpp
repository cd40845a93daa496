// The kill drill: a child process writes the store in a loop and is killed at random
// moments; after every kill the file must read back whole, with nothing it confirmed lost.
// Usage: gloop_kill_drill [--kills N] [--seed S]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/log.h"
#include "platform/engine/store.h"

namespace {

using namespace gloop;
namespace fs = std::filesystem;

// What the writer stores with counter n, so the checker can tell a whole record from a torn
// one: a checksum of n and a blob whose length depends on n (files of changing size).
std::string CheckOf(int n) { return "check-" + std::to_string(static_cast<unsigned>(n) * 2654435761u); }
std::string BlobOf(int n) { return std::string(static_cast<size_t>(n) * 37 % 6000, static_cast<char>('a' + n % 26)); }

// Runs in the child until killed: continues from the stored counter, and reports each
// counter once its save is on disk.
[[noreturn]] void Writer(const std::string& path, int reportFd) {
    Log::SetEcho(false);
    Store::Open(MakeFileStoreBackend(path));
    int n = Store::GetInt("counter", 0);
    for (;;) {
        ++n;
        Store::SetInt("counter", n);
        Store::SetString("check", CheckOf(n));
        Store::SetString("blob", BlobOf(n));
        Store::SetFloat("half", static_cast<float>(n) * 0.5f);
        Store::Save();
        if (Store::dirty() || !Store::readOnlyReason().empty()) _exit(3);
        if (::write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
    }
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 200;
    unsigned seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--kills")) kills = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed")) seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
    }
    const fs::path dir = fs::temp_directory_path() / ("gloop_kill_drill_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "store.json").string();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> waitUs(0, 20000);
    Log::SetEcho(false);

    int corrupt = 0, lost = 0, confirmedTotal = 0, lastConfirmed = 0, writerFailures = 0;
    for (int k = 0; k < kills; ++k) {
        int fds[2];
        if (::pipe(fds) != 0) return 2;
        const pid_t child = ::fork();
        if (child < 0) return 2;
        if (child == 0) {
            ::close(fds[0]);
            Writer(path, fds[1]);
        }
        ::close(fds[1]);
        ::usleep(static_cast<useconds_t>(waitUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) ++writerFailures;
        int n = 0;
        while (::read(fds[0], &n, sizeof n) == sizeof n) {
            lastConfirmed = n;
            ++confirmedTotal;
        }
        ::close(fds[0]);

        // Check the file as the next start would read it.
        const std::string text = fs::exists(path) ? ReadText(path) : std::string();
        Log::Clear();
        Store::Open(MakeMemoryStoreBackend(text));
        const int c = Store::GetInt("counter", 0);
        const bool whole = Log::Warnings().empty() &&
                           (c == 0 || (Store::GetString("check") == CheckOf(c) &&
                                       Store::GetString("blob") == BlobOf(c) && Store::GetFloat("half") == c * 0.5f));
        if (!whole) {
            ++corrupt;
            std::fprintf(stderr, "kill %d: the store does not read back whole (counter %d)\n", k, c);
        }
        // A confirmed save must survive; one more may have landed before the kill.
        if (c < lastConfirmed || c > lastConfirmed + 1) {
            ++lost;
            std::fprintf(stderr, "kill %d: counter %d after confirming %d\n", k, c, lastConfirmed);
        }
        lastConfirmed = c;
        Store::Open(nullptr);
    }
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        aside += e.path().filename().string().find("damaged") != std::string::npos;
    std::printf(
        "kill drill: %d kills, %d saves confirmed, counter at %d, %d corrupt, %d lost, %d copies aside, "
        "%d writer failures\n",
        kills, confirmedTotal, lastConfirmed, corrupt, lost, aside, writerFailures);
    fs::remove_all(dir);
    return corrupt || lost || aside || writerFailures ? 1 : 0;
}
