// A tiny child for the command runner's tests: writes exactly what its first argument asks.
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <langinfo.h>
#include <unistd.h>

namespace {

void write(const char* text) {
    std::fwrite(text, 1, std::strlen(text), stdout);
    std::fflush(stdout);
}

void sayAskedToEnd(int) {
    const char text[] = "asked to end\n";
    (void)!::write(STDOUT_FILENO, text, sizeof text - 1);
    _exit(0);
}

void sleepLong() {
    std::this_thread::sleep_for(std::chrono::seconds(60));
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
    } else if (mode == "flood") {
        // As fast as it can, like a verbose backup of a big database.
        const int count = argc > 2 ? std::atoi(argv[2]) : 0;
        for (int i = 0; i < count; ++i)
            std::printf("gbak: ligne %d\n", i);
        std::fflush(stdout);
    } else if (mode == "silence") {
        write("before\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        write("after\n");
    } else if (mode == "utf8") {
        write("Sauvegarde terminée é\n");
    } else if (mode == "codeset") {
        // The character set the child's locale gives it.
        std::setlocale(LC_ALL, "");
        write(nl_langinfo(CODESET));
        write("\n");
    } else if (mode == "env") {
        const char* value = argc > 2 ? std::getenv(argv[2]) : nullptr;
        write(value ? value : "(unset)");
        write("\n");
    } else if (mode == "stubborn") {
        // Does not end when asked: only a kill ends it.
        std::signal(SIGTERM, SIG_IGN);
        write("ignoring requests to end\n");
        sleepLong();
    } else if (mode == "polite") {
        std::signal(SIGTERM, sayAskedToEnd);
        write("working\n");
        sleepLong();
    } else if (mode == "sleeper") {
        // Tells who it is, then lives long enough to be seen outliving its parent.
        std::printf("%d\n", static_cast<int>(getpid()));
        std::fflush(stdout);
        sleepLong();
    } else if (mode == "crash") {
        write("going down\n");
        std::abort();
    }
    return 0;
}
