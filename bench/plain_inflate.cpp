// The plain way of opening a model file, as a yardstick for fresh processes:
// read the whole file and inflate its body with zlib, nothing else linked.
//   plain_inflate FILE
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f)
        return 1;
    std::vector<unsigned char> file;
    unsigned char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        file.insert(file.end(), buffer, buffer + got);
    std::fclose(f);
    if (file.size() < 24)
        return 1;
    uLongf size = uLongf(file[16]) | uLongf(file[17]) << 8 | uLongf(file[18]) << 16 | uLongf(file[19]) << 24;
    std::vector<unsigned char> body(size + 1);
    return uncompress(body.data(), &size, file.data() + 24, uLong(file.size() - 24)) == Z_OK ? 0 : 1;
}
