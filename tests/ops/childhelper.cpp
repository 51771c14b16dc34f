// A tiny child for the command runner's tests: writes exactly what its first argument asks.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

void write(const char* text) {
    std::fwrite(text, 1, std::strlen(text), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "abc") {
        write("a\nb\nc");
    } else if (mode == "two-line-feeds") {
        write("\n\n");
    } else if (mode == "crlf") {
        write("first\r\nsecond\r\n");
    } else if (mode == "status1") {
        write("about to fail\n");
        return 1;
    } else if (mode == "stderr") {
        // Both streams reach the log, in the order they were written.
        write("out 1\n");
        std::fputs("err 2\n", stderr);
        std::fflush(stderr);
        write("out 3\n");
    } else if (mode == "args") {
        for (int i = 2; i < argc; ++i) {
            write(argv[i]);
            write("\n");
        }
    } else if (mode == "stdin") {
        // Like gbak asking for the next volume: reads an answer and reports what it got.
        char answer[64] = {};
        write(std::fgets(answer, sizeof answer, stdin) ? "answered\n" : "end of input\n");
    } else if (mode == "many") {
        // More than one read's worth, with lines straddling the reads.
        for (int i = 0; i < 5000; ++i)
            std::printf("line %d of the long output\n", i);
        std::fflush(stdout);
    } else if (mode == "silence") {
        write("before\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        write("after\n");
    } else if (mode == "utf8") {
        write("Sauvegarde terminée é\n");
    } else if (mode == "crash") {
        write("going down\n");
        std::abort();
    }
    return 0;
}
