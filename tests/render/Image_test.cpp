#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/ui/GifImage.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageDecoder.h"
#include "tests/render/ImageBytes.h"
#include "tests/support/TempHome.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>
#include <png.h>

namespace fs = std::filesystem;
using testimages::Px;
using ui::Image;

namespace {

const Px kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGrey{200, 200, 200, 255};

// A JPEG of w x h pixels coloured by `at` (stb's writer: baseline, 4:2:0).
std::string jpeg(int w, int h, const std::function<Px(int, int)>& at) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Px p = at(x, y);
            rgb.insert(rgb.end(), {p.r, p.g, p.b});
        }
    std::string out;
    stbi_write_jpg_to_func(
        [](void* c, void* d, int n) {
            static_cast<std::string*>(c)->append(static_cast<char*>(d), size_t(n));
        },
        &out, w, h, 3, rgb.data(), 95);
    return out;
}

// An interlaced (Adam7) RGBA PNG, through libpng.
std::string interlacedPng(int w, int h, const std::function<Px(int, int)>& at) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Px p = at(x, y);
            pixels.insert(pixels.end(), {p.r, p.g, p.b, p.a});
        }
    std::vector<png_bytep> rows;
    for (int y = 0; y < h; ++y)
        rows.push_back(pixels.data() + size_t(y) * size_t(w) * 4);
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

class ImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bundle = home.path() / "bundle";
        fs::create_directories(bundle / "Sub.bundle");
    }
    void TearDown() override { Image::clearCache(); }
    void put(const fs::path& p, const std::string& bytes) { ASSERT_TRUE(core::Files::writeAtomic(p, bytes)); }
    void useBundle() { core::Bundle::setMainBundlePath(bundle); }

    testsupport::TempHome home;
    fs::path bundle;
};

TEST_F(ImageTest, DecodesFilesWithSizeInPointsByScale) {
    put(home.path() / "plain.png", testimages::solidPng(40, 20, kRed));
    put(home.path() / "retina@2x.png", testimages::solidPng(40, 20, kRed));
    put(home.path() / "photo.jpg", jpeg(30, 16, [](int, int) { return kGrey; }));
    put(home.path() / "broken.png", "not a picture");
    struct Case {
        const char* file;
        double width, height, scale;
    } cases[] = {{"plain.png", 40, 20, 1}, {"retina@2x.png", 20, 10, 2}, {"photo.jpg", 30, 16, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto image = Image::imageWithContentsOfFile(home.path() / c.file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (ui::Size{c.width, c.height}));
        EXPECT_EQ(image->scale(), c.scale);
    }
    EXPECT_FALSE(Image::imageWithContentsOfFile(home.path() / "broken.png"));
    EXPECT_FALSE(Image::imageWithContentsOfFile(home.path() / "missing.png"));
    EXPECT_FALSE(Image::imageWithData(std::string()));
}

TEST_F(ImageTest, KeepsChannelOrderAndAlpha) {
    auto bytes = testimages::png(2, 1, [](int x, int) {
        return x == 0 ? Px{255, 0, 0, 255} : Px{0, 0, 255, 128};
    });
    auto image = Image::imageWithData(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(0, 0), (ui::Color{1, 0, 0, 1}));
    ui::Color c = image->pixelAt(1, 0);
    EXPECT_NEAR(c.b, 1, 0.02);
    EXPECT_NEAR(c.a, 128 / 255.0, 0.01);
    EXPECT_EQ(image->pixelAt(5, 5), ui::Color::clear());
}

TEST_F(ImageTest, NamedImagesComeFromTheBundleAtTheManifestScale) {
    put(bundle / "face.png", testimages::solidPng(40, 40, kRed));
    put(bundle / "button.png", testimages::solidPng(10, 10, kRed));
    put(bundle / "button@2x.png", testimages::solidPng(20, 20, kBlue));
    put(bundle / "cover.jpg", jpeg(8, 8, [](int, int) { return kGrey; }));
    put(bundle / "Sub.bundle" / "close.png", testimages::solidPng(30, 30, kRed));
    put(bundle / "manifest.json",
        R"({"resources": {"Sub.bundle/close.png": {"kind": "image", "scale": 1}}})");
    useBundle();

    auto face = Image::imageNamed("face");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->scale(), 2); // bundle art is stored at 2x
    EXPECT_EQ(face->size(), (ui::Size{20, 20}));
    EXPECT_EQ(Image::imageNamed("face.png"), Image::imageNamed("face.png")); // cached

    auto button = Image::imageNamed("button.png");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->pixelWidth(), 20); // the @2x file wins
    EXPECT_EQ(button->size(), (ui::Size{10, 10}));

    auto cover = Image::imageNamed("cover");
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->size(), (ui::Size{4, 4}));

    auto close = Image::imageNamed("Sub.bundle/close.png");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->scale(), 1);
    EXPECT_EQ(close->size(), (ui::Size{30, 30}));

    EXPECT_FALSE(Image::imageNamed("nothing"));
    EXPECT_FALSE(Image::imageNamed(""));
}

TEST_F(ImageTest, GifGivesEveryFrameWithItsDelay) {
    std::vector<std::vector<uint8_t>> frames = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 3}};
    put(bundle / "talk.gif", testimages::gif(2, 2, frames, 12));
    put(bundle / "not.gif", testimages::solidPng(2, 2, kRed));
    useBundle();

    auto gif = Image::gifFrames("talk");
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frameCount(), 3u);
    EXPECT_NEAR(gif->delayAt(0), 0.12, 1e-9);
    EXPECT_NEAR(gif->totalDuration(), 0.36, 1e-9);
    EXPECT_EQ(gif->frameAt(0)->pixelAt(0, 0), (ui::Color{1, 0, 0, 1}));
    EXPECT_EQ(gif->frameAt(1)->pixelAt(1, 1), (ui::Color{0, 1, 0, 1}));
    EXPECT_EQ(gif->frameAt(2)->pixelAt(1, 1), (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(gif->frameAt(2)->scale(), 2);
    EXPECT_FALSE(gif->frameAt(3));

    EXPECT_TRUE(Image::gifFrames((bundle / "talk.gif").string())); // a path works too
    EXPECT_FALSE(Image::gifFrames("not"));
    EXPECT_FALSE(Image::gifFrames("missing"));
}

TEST_F(ImageTest, StretchableCapsLeaveOneMiddleColumn) {
    auto image = Image::filled({30, 20}, ui::Color::red());
    auto s = image->stretchableImageWithLeftCapWidthTopCapHeight(10, 5);
    EXPECT_EQ(s->capInsets(), (ui::EdgeInsets{5, 10, 14, 19}));
    EXPECT_EQ(image->capInsets(), ui::EdgeInsets{});
    EXPECT_EQ(&s->rgba(), &image->rgba()); // pixels are shared, not copied
}

// Pictures from outside are shrunk to what their drawing needs, whichever
// way the decoder reads them (row by row: PNG, JPEG; whole: interlaced PNG,
// GIF), and keep their size in points.
TEST_F(ImageTest, PicturesForDisplayAreShrunkToTheirDrawingInEveryFormat) {
    // Left half red, right half blue: 80 x 40 shrunk to 20 x 10.
    auto halves = [](int x, int) { return x < 40 ? kRed : kBlue; };
    struct Case {
        const char* name;
        std::string bytes;
        double tolerance;
    } cases[] = {
        {"PNG", testimages::png(80, 40, halves), 0.01},
        {"interlaced PNG", interlacedPng(80, 40, halves), 0.01},
        {"JPEG", jpeg(80, 40, halves), 0.08},
        {"GIF", testimages::gif(80, 40, {std::vector<uint8_t>(80 * 40, 0)}, 10), 0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::imageWithData(c.bytes, 2, ui::Size{10, 5}, 2);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 20);
        EXPECT_EQ(image->pixelHeight(), 10);
        EXPECT_EQ(image->size(), (ui::Size{40, 20}));
        ui::Color left = image->pixelAt(2, 5), right = image->pixelAt(17, 5);
        bool gif = std::string(c.name) == "GIF";
        EXPECT_NEAR(left.r, 1, c.tolerance);
        EXPECT_NEAR(right.r, gif ? 1 : 0, c.tolerance);
        EXPECT_NEAR(right.b, gif ? 0 : 1, c.tolerance);
        EXPECT_NEAR(left.a, 1, 0.01);
        // A drawing larger than the picture takes the picture as it is.
        auto whole = Image::imageWithData(c.bytes, 1, ui::Size{400, 400}, 2);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->rgba(), Image::imageWithData(c.bytes)->rgba());
    }
}

// Clear pixels do not darken what they are averaged with; a picture too
// broken or too large to decode gives nothing.
TEST_F(ImageTest, ShrinkingWeighsColoursByAlphaAndRefusesWhatDoesNotDecode) {
    auto bytes = testimages::png(2, 1, [](int x, int) { return x == 0 ? kRed : Px{0, 0, 0, 0}; });
    auto pixel = ui::ImageDecoder::decodeScaled(bytes, 1, 1);
    ASSERT_TRUE(pixel);
    EXPECT_EQ(pixel->rgba, (std::vector<uint8_t>{255, 0, 0, 128}));

    std::string png = testimages::solidPng(64, 64, kRed);
    for (const auto& broken :
         {png.substr(0, png.size() / 2), std::string("not a picture"), testimages::solidPng(4097, 1, kRed),
          jpeg(8, 8, [](int, int) { return kRed; }).substr(0, 20)}) {
        EXPECT_FALSE(Image::imageWithData(broken, 1, ui::Size{8, 8}, 1));
        EXPECT_FALSE(ui::ImageDecoder::decodeScaled(broken, 8, 8));
    }
}

// The check of downloaded bytes reads the header and the first rows: a
// picture passes, whatever is no picture or starts broken fails, and a
// picture too large to read in full costs no more than its first rows.
TEST_F(ImageTest, ACheckReadsTheHeaderAndTheFirstRows) {
    std::string png = testimages::solidPng(64, 64, kRed);
    std::string brokenData = png;
    size_t data = brokenData.find("IDAT") + 4;
    brokenData.replace(data, 8, std::string(8, '\xff'));
    std::string big = testimages::solidPng(4096, 2048, kBlue);
    struct Case {
        std::string name, bytes;
        bool passes;
    } cases[] = {
        {"PNG", png, true},
        {"JPEG", jpeg(64, 32, [](int, int) { return kRed; }), true},
        {"interlaced PNG", interlacedPng(16, 16, [](int, int) { return kRed; }), true},
        {"GIF", testimages::gif(4, 4, {std::vector<uint8_t>(16, 1)}, 10), true},
        {"header only", png.substr(0, 33), false},
        {"broken data", brokenData, false},
        {"no picture", "<html>busy</html>", false},
        {"past the side cap", testimages::solidPng(4097, 1, kRed), false},
        // Only its first rows are read: the end of a large picture is not.
        {"a large picture cut in half", big.substr(0, big.size() / 2), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::ImageDecoder::looksDecodable(c.bytes), c.passes) << c.name;
}

} // namespace
