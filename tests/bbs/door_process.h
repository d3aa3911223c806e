// A program started as a bulletin board starts a door: its DOOR32.SYS written in a working folder
// of its own, the caller's socket inherited as the handle the file names, standard input and
// output on /dev/null (or a pseudo-terminal's, for a local door).
#pragma once

#include <sys/types.h>

#include <string>

namespace bbs {

struct ExitResult {
    bool exited;
    int code;
};

class DoorProcess {
  public:
    DoorProcess();  // a fresh working folder
    ~DoorProcess();
    DoorProcess(const DoorProcess&) = delete;
    DoorProcess& operator=(const DoorProcess&) = delete;

    const std::string& Folder() const { return folder_; }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    // The text of a DOOR32.SYS for a telnet caller on handle, with those minutes and emulation.
    static std::string DropFile(int commType, int handle, int minutes, int emulation,
                                long baud = 38400);
    void WriteFile(const std::string& name, const std::string& text) const;
    std::string ReadFile(const std::string& name) const;  // "" when there is none
    // The names of the application files (*.qax) in the folder.
    std::string QaxFiles() const;

    // Starts program --door32 door32.sys with its caller on a socket pair; returns the caller's
    // end (the test's to close), or -1. sendBuffer: the door's SO_SNDBUF (0: the system's).
    int StartWithCaller(const std::string& program, int minutes, int emulation, long baud = 38400,
                        int sendBuffer = 0);
    // Starts program --door32 door32.sys on a serial line (comm type 1), a pseudo-terminal here;
    // returns the line's far end (the caller's), or -1.
    int StartOnSerialLine(const std::string& program, int minutes, int emulation);
    // Starts program with these arguments and no caller (for a door file's faults).
    void Start(const std::string& program, const std::string& arguments);
    ExitResult WaitExit(int timeoutMs);
    std::string ErrorOutput() const { return ReadFile("stderr.txt"); }

  private:
    void Spawn(const std::string& program, const char* const* argv, int keepFd);

    std::string folder_;
    pid_t pid_ = -1;
};

}  // namespace bbs
