// The plain way of opening a model file, as a yardstick for fresh processes:
// read the whole file in one go and inflate its body with zlib, as a C
// program would (no container growing, no buffer cleared first).
//   plain_inflate FILE
#include <zlib.h>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const int fd = open(argv[1], O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < 24)
        return 1;
    const size_t fileSize = size_t(st.st_size);
    auto* file = static_cast<unsigned char*>(std::malloc(fileSize));
    if (!file)
        return 1;
    for (size_t at = 0; at < fileSize;) {
        const ssize_t got = read(fd, file + at, fileSize - at);
        if (got <= 0)
            return 1;
        at += size_t(got);
    }
    close(fd);
    uLongf size = uLongf(file[16]) | uLongf(file[17]) << 8 | uLongf(file[18]) << 16 | uLongf(file[19]) << 24;
    auto* body = static_cast<unsigned char*>(std::malloc(size + 1));
    if (!body)
        return 1;
    return uncompress(body, &size, file + 24, uLong(fileSize - 24)) == Z_OK ? 0 : 1;
}
