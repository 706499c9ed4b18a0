// Writes the benchmark program of a given size to a file, for timing whole zbfront and build
// runs with a timing tool:   write_bench_program 100000 /tmp/main.zb
#include "ProgramGenerator.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LINES FILE\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    file.write(ZavikBasic::Bench::GenerateProgram(std::atoi(argv[1])).toUtf8());
    return file.flush() ? 0 : 1;
}
