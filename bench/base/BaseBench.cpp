// Configuration-file reading (per file and per line) and MD5 throughput.
#include "base/BtkCfgFile.h"
#include "base/MD5.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Two independent benchmarks. The first writes a generated file to disk and, in each timed pass,
// opens it afresh and tries two keys on the lines it reads; the second hashes a buffer held in
// memory. The file name carries the process id, so parallel runs don't share a file.
std::string writeCfg(int lines)
{
    std::string path = "/tmp/vt-bench-" + std::to_string(getpid()) + ".cfg";
    std::ofstream out(path);
    for (int i = 0; i < lines; ++i) {
        switch (i % 5) {
        case 0: out << "# comment line " << i << "\n"; break;
        case 1: out << "name_" << i << " = Some text value  # note\n"; break;
        case 2: out << "value_" << i << " = " << i * 0.25 << "\n"; break;
        case 3: out << "array_" << i << " = [ 1 2 3 4 5 6 ]\n"; break;
        default: out << "flag_" << i << " = true\n"; break;
        }
    }
    return path;
}

void CfgFileRead10000Lines(benchmark::State& state)
{
    const int lines = 10000;
    std::string path = writeCfg(lines);
    for (auto _ : state) {
        BtkCfgFile cfg(path);
        char line[512];
        int count = 0;
        double d;
        std::vector<int> ints;
        while (cfg.getLine(line, sizeof line)) {
            ++count;
            if (!BtkCfgFile::getDouble(line, "value_2", d))
                cfg.getIntArray(line, "array_3", ints);
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * lines); // lines per second; Time is per file
    // The library may call this function several times to settle the iteration count; each call
    // writes the file anew and removes it here.
    unlink(path.c_str());
}
BENCHMARK(CfgFileRead10000Lines)->Unit(benchmark::kMillisecond);

void Md5Throughput(benchmark::State& state)
{
    std::string data(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        // Finalizing ends a digest, so every iteration needs a fresh object.
        MD5 md5;
        md5.update(data.data(), static_cast<uint32_t>(data.size()));
        md5.finalize();
        benchmark::DoNotOptimize(md5.hexDigest());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// 64 bytes fill one MD5 block and padding adds a second, which shows the fixed cost; 1 MiB shows
// bulk speed.
BENCHMARK(Md5Throughput)->Arg(64)->Arg(1 << 20);

} // namespace
