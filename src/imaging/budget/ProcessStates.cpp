/*
 * Reads a process's stat and statm files under /proc afresh at each call; a file that cannot be
 * opened reads as empty text, which then fails to parse and gives nullopt.
 */
#include "imaging/budget/ProcessStates.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace programs_ledger {

namespace {

std::string FileText(std::string const& path) {
    std::ifstream file(path);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    return text.str();
}

}  // namespace

std::optional<ProcessState> StateOf(long pid) {
    std::string const stat = FileText("/proc/" + std::to_string(pid) + "/stat");
    // Its name, in brackets, may hold spaces and brackets of its own.
    std::size_t const opened = stat.find('(');
    std::size_t const named = stat.rfind(')');
    if (opened == std::string::npos || named == std::string::npos || named < opened)
        return std::nullopt;
    std::istringstream fields(stat.substr(named + 1));
    ProcessState process;
    process.name = stat.substr(opened + 1, named - opened - 1);
    // The state is the third field, the start the twenty-second.
    if (!(fields >> process.state) || process.state == 'Z' || process.state == 'X')
        return std::nullopt;
    std::string field;
    // Skips fields 4 to 21, so that the next read is the twenty-second; a line that ends early
    // leaves the stream failed, which the one check after the loop catches.
    for (int i = 4; i < 22; ++i) fields >> field;
    if (!(fields >> process.started)) return std::nullopt;
    return process;
}

std::optional<std::size_t> AnonymousResidentOf(long pid) {
    std::istringstream statm(FileText("/proc/" + std::to_string(pid) + "/statm"));
    std::size_t size = 0, resident = 0, shared = 0;
    if (!(statm >> size >> resident >> shared)) return std::nullopt;
    std::size_t const page = std::size_t(sysconf(_SC_PAGESIZE));
    // The figures are pages, and unsigned, so a shared count above the resident one must not wrap:
    // 500 resident and 120 shared pages of 4096 bytes give 1556480.
    return (resident > shared ? resident - shared : 0) * page;
}

}  // namespace programs_ledger
