// Runs a program in the terminal it is started in (a real xterm, for the tests) and takes orders
// from a FIFO: "k" and bytes up to a newline types them on the terminal (TIOCSTI), "p" asks the
// terminal to print its screen (MC), as a test that cannot type into an X window needs.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: xterm_relay FIFO PROGRAM [ARG...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    const int orders = open(argv[1], O_RDONLY);
    std::string line;
    char c;
    while (orders >= 0 && read(orders, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line == "p") {
            constexpr char kPrintScreen[] = "\x1b[i";
            if (write(STDOUT_FILENO, kPrintScreen, sizeof kPrintScreen - 1) < 0) break;
        } else if (!line.empty() && line[0] == 'k') {
            // Escapes arrive as \e so that a line holds them.
            for (size_t i = 1; i < line.size(); ++i) {
                char byte = line[i];
                if (byte == '\\' && i + 1 < line.size() && line[i + 1] == 'e') {
                    byte = '\x1b';
                    ++i;
                }
                ioctl(STDIN_FILENO, TIOCSTI, &byte);
            }
        }
        line.clear();
    }
    // The orders end with the test: the program goes with them, killed rather than hung up,
    // since a sanitizer's exit check after the terminal's hang-up can spin for ever.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
