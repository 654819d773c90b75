// Stands in for the program the shell starts for a type of file: it appends the file it was
// given to a log, so a test sees exactly what the window handed to the shell.
//   shell_record.exe LOG FILE
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::FILE* log = std::fopen(argv[1], "ab");
    if (log == nullptr) return 1;
    std::fprintf(log, "%s\n", argv[2]);
    return std::fclose(log) == 0 ? 0 : 1;
}
