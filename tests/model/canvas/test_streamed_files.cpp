#include "model/canvas/BitmapFile.h"
#include "model/canvas/JpegFile.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Many colours, white every third pixel, so that both the palettes and the
// last-colour caches are exercised.
QImage Pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         (x + y) % 3 == 0
                             ? qRgb(255, 255, 255)
                             : qRgb((x * 37 + y * 11) & 255, (x * 7 + y * 53) & 255, (x * x + y * 3) & 255));
    return img;
}

QByteArray Md5OfFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex();
}

// The files written row band by row band carry the very bytes the writers
// made when they built the whole file in memory (digests kept from then):
// odd widths pad every depth's rows, the large pictures span several bands
// of rows and several buffers of compressed bytes.
TEST(StreamedFiles, BitmapBytesAsWrittenWhole)
{
    const struct {
        int Bits, Width, Height;
        const char* Md5;
    } cases[] = {
        {24, 1, 4, "9572c7a1a434aedfabdbaafeac68fd5e"},
        {24, 2, 4, "2a79864dcf4b83976f1d4e4badd54ca5"},
        {24, 3, 4, "1a4d0d16c2901480e7cbdec701bfb55a"},
        {24, 5, 4, "be663c163a962e6452f361fb66895a69"},
        {24, 7, 4, "5fc9916e31fae123d66524355e80c764"},
        {16, 1, 4, "61a4ecb7c15f2f0179d85387f8fc3cc8"},
        {16, 3, 4, "d893d6f73ce94f73ee4f264ce7e12a8a"},
        {16, 5, 4, "34a50fe6c3e26f55ba48c67847706c74"},
        {16, 7, 4, "e5deff1473807831baa5946d6cbaff41"},
        {8, 1, 4, "6c141b16a12fd22e0fed8e17266ce222"},
        {8, 3, 4, "e599a3fecf6f0ed6d5382a723661c064"},
        {8, 5, 4, "27fa13f1dad78f81e4d5606684dbfa19"},
        {8, 7, 4, "68b234724507857963a83da301de4be8"},
        {4, 1, 4, "751b3927b1aa23b5959d1d1ab85ad783"},
        {4, 3, 4, "aa878d94f304e76cddbf6e877e194c8f"},
        {4, 7, 4, "aa9d32fa174594d7ac7d4c2f3774b17b"},
        {4, 33, 4, "79228eab358b71ca1038f51df07b2de6"},
        {1, 1, 4, "9f80bfba90536fee450b6861f2800bec"},
        {1, 7, 4, "daa7e657f3dd17a03362afb052d5f7ec"},
        {1, 33, 4, "8c54158b15df4f94bd49e400a22bb653"},
        {24, 701, 600, "274ce302687738642285c34429482d2b"},
        {16, 701, 800, "f8c4db1fc77763596d3fa7a2f2ef9dbd"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bmp"));
    for (const auto& c : cases) {
        SaveBitmapFile(path, Pattern(c.Width, c.Height), c.Bits);
        EXPECT_EQ(Md5OfFile(path), QByteArray(c.Md5)) << c.Bits << " bit, " << c.Width << " x " << c.Height;
    }
}

TEST(StreamedFiles, JpegBytesAsWrittenWhole)
{
    const struct {
        TJpegOptions Options;
        int Width, Height;
        const char* Md5;
    } cases[] = {
        {{75, false, false}, 33, 17, "c3914e2f37df6e12941274472d6e8d03"},
        {{75, false, true}, 33, 17, "63769ce2df284028b69f4af2f100a9ae"},
        {{75, true, false}, 33, 17, "9eae9cfe13af5ad9c6f8c66db5fba9d9"},
        {{75, true, true}, 33, 17, "6875b3a42e304d89bc8f4ef817b063d3"},
        {{30, false, false}, 33, 17, "04473bfbfa96525be3ffa57fe8c855af"},
        {{95, false, false}, 701, 600, "f34f8c11c3733a5671cfc74d1a373db7"},
        {{95, true, true}, 701, 600, "acc5cfdd8be7565ddf22c3e1faf3e902"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    for (const auto& c : cases) {
        SaveJpegFile(path, Pattern(c.Width, c.Height), c.Options);
        EXPECT_EQ(Md5OfFile(path), QByteArray(c.Md5))
            << c.Options.Quality << c.Options.Progressive << c.Options.GreyScale << " " << c.Width;
    }
}

// A sink that refuses its first piece, as a full disk would.
class TFullSink : public TByteSink {
public:
    using TByteSink::Write;
    void Write(const char*, std::int64_t) override { throw std::length_error("disk full"); }
};

// A sink's failure reaches the caller as the sink's own exception, whether
// libjpeg was in the middle of the picture (its buffer full) or finishing;
// libjpeg is left in order for the next picture.
TEST(StreamedFiles, JpegSinkFailurePassesThroughLibjpeg)
{
    for (const QSize size : {QSize(701, 600), QSize(33, 17)}) {
        TFullSink full;
        EXPECT_THROW(WriteJpegFile(full, Pattern(size.width(), size.height()), {95, false, false}),
                     std::length_error)
            << size.width();
        TByteArraySink memory;
        WriteJpegFile(memory, Pattern(size.width(), size.height()), {95, false, false});
        EXPECT_GT(memory.Bytes.size(), 100) << size.width();
    }
}

} // namespace
