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

// How a board writes its drop file: the line end, a UTF-8 byte order mark first, and how many of
// the eleven lines (a board that leaves out the node writes ten).
struct DropFileShape {
    const char* lineEnd = "\r\n";
    bool byteOrderMark = false;
    int lines = 11;
    long baud = 38400;  // line 3
};

class DoorProcess {
  public:
    DoorProcess();  // a fresh working folder
    ~DoorProcess();
    DoorProcess(const DoorProcess&) = delete;
    DoorProcess& operator=(const DoorProcess&) = delete;

    const std::string& Folder() const { return folder_; }
    // The door runs in workingFolder (a board's folder shared by its nodes) instead of its own,
    // which keeps its drop file and standard error.
    void RunIn(const std::string& workingFolder) { workingFolder_ = workingFolder; }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    // The text of a DOOR32.SYS for a telnet caller on handle, with those minutes and emulation.
    static std::string DropFile(int commType, int handle, int minutes, int emulation,
                                const DropFileShape& shape = {});
    void WriteFile(const std::string& name, const std::string& text) const;
    std::string ReadFile(const std::string& name) const;  // "" when there is none
    // The paths of the application files (*.qax) in the folder and the folders in it, sorted,
    // each followed by a space.
    std::string QaxFiles() const;

    // Starts program --door32 door32.sys with its caller on a socket pair; returns the caller's
    // end (the test's to close), or -1. sendBuffer: the door's SO_SNDBUF (0: the system's).
    int StartWithCaller(const std::string& program, int minutes, int emulation,
                        const DropFileShape& shape = {}, int sendBuffer = 0);
    // Starts program --door32 door32.sys on a serial line (comm type 1), a pseudo-terminal here;
    // returns the line's far end (the caller's), or -1.
    int StartOnSerialLine(const std::string& program, int minutes, int emulation);
    // Starts program with these arguments and no caller (for a door file's faults).
    void Start(const std::string& program, const std::string& arguments);
    // Starts program --door32 door32.sys with handle (the test's, left open) inherited and named
    // on line 2 under that comm type: for a handle of the wrong kind.
    void StartWithHandle(const std::string& program, int commType, int handle);
    ExitResult WaitExit(int timeoutMs);
    std::string ErrorOutput() const { return ReadFile("stderr.txt"); }

  private:
    void Spawn(const std::string& program, const char* const* argv, int keepFd);

    // The drop file as the door is told it: relative in its own folder, else the whole path.
    std::string DropFileArgument() const;

    std::string folder_;
    std::string workingFolder_;
    pid_t pid_ = -1;
};

}  // namespace bbs
