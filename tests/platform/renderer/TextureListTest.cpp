// Texture list: loading TGA, BMP and PNG once per path, the 264-byte records, mipmaps, damaged files.
#include "RendererFixture.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/ImageWriter.h"
#include "support/Child.h"

namespace {

// 4 x 2 texels, all different, with several alpha values.
const std::vector<uint32_t> kPixels = {0xff102030, 0x80405060, 0x00708090, 0xffa0b0c0,
                                       0x40d0e0f0, 0xff010203, 0xc0040506, 0xff070809};

// Copies one mip level out as packed 32-bit texels, top row first. When the description or the
// lock fails it returns an empty vector, so a caller's comparison with real texels fails instead
// of reading a null pointer.
std::vector<uint32_t> Level_Read(IDirect3DTexture9* texture, UINT level)
{
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    std::vector<uint32_t> texels;
    // The order matters: when GetLevelDesc fails, the || stops before the lock, and when LockRect
    // fails there is nothing to unlock, so returning early leaves no level locked.
    if (FAILED(texture->GetLevelDesc(level, &desc)) || FAILED(texture->LockRect(level, &locked, nullptr, 0)))
        return texels;
    for (UINT y = 0; y < desc.Height; ++y) {
        // Pitch is a distance in bytes and may be larger than Width * 4, so the step is taken on a
        // byte pointer before the cast to texels. Stepping by Width would pick up row padding on
        // such a surface.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        texels.insert(texels.end(), row, row + desc.Width);
    }
    // The texels are already copied by now. The locked pointer must not be used after this call.
    texture->UnlockRect(level);
    return texels;
}

// TGA appears twice because plain and run-length pixel data are encoded differently. The file
// names must differ, since the path is the key under which a texture is found again.
const struct {
    E_ImageFormat Format;
    const char* Name;
} kFormats[] = {{E_ImageFormat::Tga, "plain.tga"},
                {E_ImageFormat::TgaRle, "rle.tga"},
                {E_ImageFormat::Bmp, "image.bmp"},
                {E_ImageFormat::Png, "image.png"}};

} // namespace

using TextureList = RecordingRenderer;

// All four formats go into one list, so the expected id is also the number of textures loaded so
// far: 0 for the first file, 3 for the last.
TEST_F(TextureList, LoadsEachFormatOnceWithItsTexelsAndRecordLayout)
{
    unsigned id = 0;
    for (const auto& f : kFormats) {
        SCOPED_TRACE(f.Name);
        const std::string path = Path(f.Name);
        ASSERT_TRUE(File_Write(path, Image_Encode(f.Format, 4, 2, kPixels)));
        EXPECT_EQ(id, Load(path));
        // Counted after the first load, so the comparison below notices only a texture created by
        // the second request for the same path.
        const size_t created = Device()->Count("CreateTexture");
        EXPECT_EQ(id, Load(path)) << "the same path gives the same id";
        EXPECT_EQ(created, Device()->Count("CreateTexture")) << "and loads nothing again";

        // The record: the path in the first 256 bytes, the texture pointer right after.
        const uint8_t* record = reinterpret_cast<const uint8_t*>(dx.TextureList) + 264 * size_t(id);
        // The stride of 264 and the offset of 256 are written out as numbers, so a record whose
        // size or member order changes fails here. Record 1, for example, has to start at byte 264
        // and hold its pointer at byte 520.
        EXPECT_STREQ(path.c_str(), reinterpret_cast<const char*>(record));
        IDirect3DTexture9* texture = nullptr;
        // Copying the bytes reads the pointer from its raw offset without going through the
        // struct. The check against the Texture member below then proves that both views of the
        // record agree.
        std::memcpy(&texture, record + 256, sizeof(texture));
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(dx.TextureList[id].Texture, texture);
        // BMP keeps alpha only in its 32-bit form, which is what the writer makes.
        EXPECT_EQ(kPixels, Level_Read(texture, 0)) << "0xAARRGGBB, top row first";
        ++id;
    }
    // Eight load requests were made, but only the four distinct paths count.
    EXPECT_EQ(id, dx.Texture_GetCount());
    EXPECT_TRUE(LogLines("Texture").empty());
}

// Two identical images are stored under two paths, because a second request for one path would
// return the first texture whatever value it came with.
TEST_F(TextureList, ValueZeroBuildsTheMipmapChainOtherValuesOneLevel)
{
    const std::string path = Path("mip.png"), single = Path("single.png");
    ASSERT_TRUE(File_Write(path, Image_Encode(E_ImageFormat::Png, 4, 2, kPixels)));
    ASSERT_TRUE(File_Write(single, Image_Encode(E_ImageFormat::Png, 4, 2, kPixels)));
    const unsigned mip = Load(path);
    // Texture_AddToList takes a writable char pointer, so the const path is copied into a string
    // whose buffer can be passed.
    std::string copy = single;
    const unsigned one = dx.Texture_AddToList(&copy[0], 1);
    // Valid ids lie below TEXTURE_NONE. The test has to stop here on failure, because the ids are
    // used as indices into TextureList next.
    ASSERT_LT(mip, TEXTURE_NONE);
    ASSERT_LT(one, TEXTURE_NONE);

    IDirect3DTexture9* texture = dx.TextureList[mip].Texture;
    ASSERT_EQ(3u, texture->GetLevelCount()); // 4x2, 2x1, 1x1
    // Level 1 texel 0 is the rounded mean of the top-left 2x2 block, channel by channel.
    const std::vector<uint32_t> level1 = Level_Read(texture, 1);
    ASSERT_EQ(2u, level1.size());
    // Averages four texels one byte at a time; the + 2 rounds to nearest. For the lowest byte of
    // the first block, 48 + 96 + 240 + 3 = 387, and (387 + 2) / 4 = 97, where plain division would
    // give 96. The largest result is (1020 + 2) / 4 = 255, so no channel carries into the next.
    auto mean = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8)
            out |= ((((a >> s) & 255) + ((b >> s) & 255) + ((c >> s) & 255) + ((d >> s) & 255) + 2) / 4) << s;
        return out;
    };
    // Rows are four texels wide, so the second row starts at index 4: the left block is 0, 1, 4, 5
    // and the right block 2, 3, 6, 7.
    EXPECT_EQ(mean(kPixels[0], kPixels[1], kPixels[4], kPixels[5]), level1[0]);
    EXPECT_EQ(mean(kPixels[2], kPixels[3], kPixels[6], kPixels[7]), level1[1]);
    EXPECT_EQ(1u, dx.TextureList[one].Texture->GetLevelCount());
}

// A failure is not remembered: the second request tries the file again and logs again, so a file
// that appears later can still be loaded.
TEST_F(TextureList, MissingFileGivesNoTextureAndOneLogLine)
{
    const std::string path = Path("absent.tga");
    EXPECT_EQ(TEXTURE_NONE, Load(path));
    EXPECT_EQ(TEXTURE_NONE, Load(path)) << "a failed path is not entered in the list";
    EXPECT_EQ(0u, dx.Texture_GetCount());
    EXPECT_EQ(2u, LogLines(path).size()) << "one line for each failed load";
    EXPECT_EQ(0u, Device()->Count("CreateTexture"));
}

// Each case but the first two and the two prepared PNG files starts from a valid encoding and
// damages one thing, so the expected reason can be tied to that damage.
TEST_F(TextureList, DamagedFilesGiveNoTextureAndALogLineNamingTheFile)
{
    std::vector<uint8_t> tga = Image_Encode(E_ImageFormat::Tga, 4, 2, kPixels);
    std::vector<uint8_t> rle = Image_Encode(E_ImageFormat::TgaRle, 4, 2, kPixels);
    std::vector<uint8_t> bmp = Image_Encode(E_ImageFormat::Bmp, 4, 2, kPixels);
    std::vector<uint8_t> png = Image_Encode(E_ImageFormat::Png, 4, 2, kPixels);
    // Keeps the first bytes only. The vector comes in by value, so the valid original stays intact
    // for other cases, and the minimum keeps resize from lengthening it with zeros.
    auto cut = [](std::vector<uint8_t> bytes, size_t keep) {
        bytes.resize(std::min(keep, bytes.size()));
        return bytes;
    };
    // Overwrites bytes in place without changing the length. There is no bounds check, so at plus
    // the size of the patch must stay within the image.
    auto patch = [](std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with) {
        std::copy(with.begin(), with.end(), bytes.begin() + long(at));
        return bytes;
    };
    // The offsets are header fields. TGA bytes 12 to 15 are width and height, here 65535 each, and
    // byte 16 is the depth. BMP byte 10 starts the pixel data offset and byte 18 the width. PNG
    // byte 16 starts the big-endian width, here 65536. Cutting 12 bytes from a PNG removes exactly
    // its IEND chunk: length, type and checksum of four bytes each.
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Reason; // part of the log line
    } cases[] = {
        {"empty.tga", {}, "empty"},
        {"text.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, "not a TGA, BMP or PNG"},
        {"header.tga", cut(tga, 10), "not a TGA"},
        {"short.tga", cut(tga, tga.size() - 1), "TGA pixel data truncated"},
        {"short_rle.tga", cut(rle, rle.size() - 2), "TGA run-length data truncated"},
        {"huge.tga", patch(tga, 12, {0xff, 0xff, 0xff, 0xff}), "TGA pixel data truncated"},
        {"depth.tga", patch(tga, 16, {7}), "TGA pixel depth"},
        {"header.bmp", cut(bmp, 20), "BMP header truncated"},
        {"short.bmp", cut(bmp, bmp.size() - 1), "BMP pixel data truncated"},
        {"offset.bmp", patch(bmp, 10, {0xff, 0xff, 0xff, 0x7f}), "BMP pixel data truncated"},
        {"width.bmp", patch(bmp, 18, {0, 0, 0, 0}), "BMP image of zero"},
        {"signature.png", cut(png, 8), "PNG ends before its IEND chunk"},
        {"short.png", cut(png, png.size() / 2), "PNG chunk longer than the file"},
        {"no_end.png", cut(png, png.size() - 12), "PNG ends before its IEND chunk"},
        // Once the decoder grew its buffer to 2 GiB for this length, and copied from null for this end.
        {"idat_2gib.png", Png_HugeSecondData(), "PNG chunk longer than the file"},
        {"idat_empty_cut.png", Png_EmptyFirstData(), "PNG chunk longer than the file"},
        {"wide.png", patch(png, 16, {0x00, 0x01, 0x00, 0x00}), "larger than the texture size limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Path(c.Name);
        ASSERT_TRUE(File_Write(path, c.Bytes));
        EXPECT_EQ(TEXTURE_NONE, Load(path));
        const std::vector<std::string> lines = LogLines(path);
        // The lines are filtered by path and each case has its own file name, so exactly one line
        // must belong to this load. The assertion also guards the access to lines[0].
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find(c.Reason)) << lines[0];
    }
    EXPECT_EQ(0u, dx.Texture_GetCount());
    // Damage has to be found before the device is asked for a texture; otherwise a failed load
    // could leave one behind.
    EXPECT_EQ(0u, Device()->Count("CreateTexture"));
}

// PNG allows an image data chunk of length zero, so a decoder must not take it for the end of the
// data. The texels must equal those of the ordinary file.
TEST_F(TextureList, PngWithAnEmptyFirstDataChunkLoadsItsTexels)
{
    const std::string path = Path("empty_idat.png");
    ASSERT_TRUE(File_Write(path, Png_InsertEmptyData(Image_Encode(E_ImageFormat::Png, 4, 2, kPixels))));
    const unsigned id = Load(path);
    ASSERT_LT(id, TEXTURE_NONE);
    EXPECT_EQ(kPixels, Level_Read(dx.TextureList[id].Texture, 0));
}

// A device never ends and a FIFO blocks its reader until a writer comes: neither is read, in bounded
// time and memory.
TEST_F(TextureList, PathsThatAreNotRegularFilesAreRefusedUnread)
{
    // The fixture's folder stands for the directory case, which is tested on every platform.
    std::vector<std::string> paths = {folder};
#ifndef _WIN32 // FIFOs and /dev/zero are POSIX file kinds
    const std::string fifo = Path("pipe.tga");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    paths.push_back("/dev/zero");
    paths.push_back(fifo);
#endif
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // The load runs in a child process, so a read that never ends cannot hang the test program
        // itself. Exit code 1 means a texture id came back, and 2 means the refusal was right but
        // its log line was absent or repeated.
        const T_ChildResult child = Child_Run([&] {
            if (Load(path) != TEXTURE_NONE)
                return 1;
            return LogLines("Texture " + path + ": not a regular file").size() == 1 ? 0 : 2;
        });
        EXPECT_TRUE(child.Ok()) << child.Describe();
    }
    EXPECT_EQ(0u, dx.Texture_GetCount());
}

TEST_F(TextureList, PathsThatCannotBeKeysAreRefused)
{
    // The terminator is pushed explicitly, so the address of element 0 points at a real, writable
    // character that ends the string at once.
    std::string empty;
    empty.push_back('\0');
    EXPECT_EQ(TEXTURE_NONE, dx.Texture_AddToList(&empty[0]));
    EXPECT_EQ(TEXTURE_NONE, dx.Texture_AddToList(nullptr));
    // A path of 256 characters would not fit the record with its terminator.
    const std::string longPath = Path(std::string(256 - folder.size() - 1, 'x'));
    // Confirms the length arithmetic. With a folder of 20 characters, 235 letters and one
    // separator give 20 + 1 + 235 = 256. The longest path that fits is 255 characters, as the
    // terminator takes the last of the 256 bytes.
    ASSERT_EQ(256u, longPath.size());
    EXPECT_EQ(TEXTURE_NONE, Load(longPath));
    EXPECT_EQ(1u, LogLines("longer than 255").size());
}

// Each image is a single texel whose low byte is its index, so an entry that was lost, swapped or
// overwritten while the list grew shows up as a wrong colour: entry 69 must read 0xff000045.
TEST_F(TextureList, GrowsKeepingEveryEntry)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 70; ++i) {
        paths.push_back(Path("t" + std::to_string(i) + ".png"));
        ASSERT_TRUE(File_Write(paths.back(), Image_Encode(E_ImageFormat::Png, 1, 1, {0xff000000u | uint32_t(i)})));
        ASSERT_EQ(unsigned(i), Load(paths.back()));
    }
    // This pass starts only after all 70 loads, so it sees the early records after any move of the
    // array. TextureList is read afresh each time; a record pointer kept across loads could be
    // stale.
    for (int i = 0; i < 70; ++i) {
        EXPECT_STREQ(paths[i].c_str(), dx.TextureList[i].Path);
        EXPECT_EQ(std::vector<uint32_t>{0xff000000u | uint32_t(i)}, Level_Read(dx.TextureList[i].Texture, 0));
        // Asking again must still find the old id, which shows that the lookup covers the whole
        // list and not only recent entries.
        EXPECT_EQ(unsigned(i), Load(paths[i]));
    }
}

TEST_F(TextureList, DeviceReleaseReleasesEveryTexture)
{
    const std::string path = Path("held.png");
    ASSERT_TRUE(File_Write(path, Image_Encode(E_ImageFormat::Png, 2, 1, {0xffffffff, 0xff000000})));
    const unsigned id = Load(path);
    ASSERT_LT(id, TEXTURE_NONE);
    // The pointer has to be taken before Device_Release, because afterwards the list has no entry
    // to read it from.
    IDirect3DTexture9* texture = dx.TextureList[id].Texture;
    texture->AddRef(); // keep it alive to see the renderer's reference go
    dx.Device_Release();
    EXPECT_EQ(0u, dx.Texture_GetCount());
    EXPECT_EQ(nullptr, dx.D3DDevice);
    // Release returns the references left. The renderer's one and the test's one make 2,
    // Device_Release brings that to 1, and this call to 0. A higher result would mean a leaked
    // reference.
    EXPECT_EQ(0u, texture->Release()) << "the renderer held exactly one reference";
}

TEST_F(TextureList, NothingLoadsWithoutADevice)
{
    const std::string path = Path("early.png");
    ASSERT_TRUE(File_Write(path, Image_Encode(E_ImageFormat::Png, 1, 1, {0xffffffff})));
    // A second renderer object that is never given a device. It shares the fixture's log so that
    // its refusal can be checked there.
    CDX early;
    early.Logfile = &log;
    std::string copy = path;
    // The file exists and is valid, so the absent device is the only reason left for the refusal.
    EXPECT_EQ(TEXTURE_NONE, early.Texture_AddToList(&copy[0]));
    EXPECT_EQ(0u, early.Texture_GetCount());
    EXPECT_EQ(1u, LogLines("no device").size());
}
