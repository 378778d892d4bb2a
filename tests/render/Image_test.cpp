/*
 * Tests ui::Image and ui::ImageDecoder on pictures made in the test. They cover decoding files and
 * bytes with scale taken from @2x names, bundle lookup by name with manifest scales and caching,
 * and GIF frames with delays. They also cover shared-pixel stretchable caps, decoding shrunk to
 * the drawing size, and the looksDecodable check of downloaded bytes. PNG and GIF come from
 * ImageBytes.h, JPEG from stb's writer here, and the other formats from PictureFormats. The
 * fixture makes a bundle folder under the temporary home, useBundle makes it the main bundle, and
 * TearDown empties the image cache.
 */
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/ui/GifImage.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageDecoder.h"
#include "tests/render/ImageBytes.h"
#include "tests/support/PictureFormats.h"
#include "tests/support/TempHome.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testimages::Px;
using testsupport::PictureColour;
using testsupport::PictureFormat;
using testsupport::PictureFormats;
using ui::Image;

namespace {

const Px kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGrey{200, 200, 200, 255};

// A JPEG of w x h pixels coloured by `at` (stb's writer: baseline, 4:2:0).
std::string jpeg(int w, int h, const std::function<Px(int, int)>& at) {
    // stb takes packed rows of 3 bytes per pixel, so alpha is dropped.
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

class ImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bundle = home.path() / "bundle";
        fs::create_directories(bundle / "Sub.bundle");
    }
    // Clearing the cache keeps an image named in one test's bundle from being returned in the
    // next.
    void TearDown() override { Image::clearCache(); }
    // ASSERT_TRUE leaves only this helper on a failed write; the test goes on and fails at its own
    // checks.
    void put(const fs::path& p, const std::string& bytes) { ASSERT_TRUE(core::Files::writeAtomic(p, bytes)); }
    void useBundle() { core::Bundle::setMainBundlePath(bundle); }

    testsupport::TempHome home;
    fs::path bundle;
};

// A 40 × 20 pixel file named @2x has scale 2 and measures 20 × 10 points; a plain name keeps scale
// 1. Undecodable bytes, a missing file and empty data each give no image.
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
    // A pixel outside the image reads as clear.
    EXPECT_EQ(image->pixelAt(5, 5), ui::Color::clear());
}

// Unsuffixed bundle art is taken at scale 2, so 40 pixels become 20 points and the 8-pixel JPEG
// becomes 4 points. A manifest entry of scale 1 keeps close.png at 30 points.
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
    // The same name returns the same pointer, which shows the cache is used.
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

// Three 2 × 2 frames of palette indices, each delayed 12 hundredths of a second, give 0.12 s per
// frame and 0.36 s in all. The last frame's index 3 at (1, 1) reads as white.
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
    // Asking past the last frame gives nothing, and so does a PNG under a .gif name.
    EXPECT_FALSE(gif->frameAt(3));

    EXPECT_TRUE(Image::gifFrames((bundle / "talk.gif").string())); // a path works too
    EXPECT_FALSE(Image::gifFrames("not"));
    EXPECT_FALSE(Image::gifFrames("missing"));
}

// Caps of 10 left and 5 top on a 30 × 20 image leave insets {5, 10, 14, 19}. That is 20 − 5 − 1 =
// 14 at the bottom and 30 − 10 − 1 = 19 on the right, so one middle column and row stretch. The
// source keeps no insets.
TEST_F(ImageTest, StretchableCapsLeaveOneMiddleColumn) {
    auto image = Image::filled({30, 20}, ui::Color::red());
    auto s = image->stretchableImageWithLeftCapWidthTopCapHeight(10, 5);
    EXPECT_EQ(s->capInsets(), (ui::EdgeInsets{5, 10, 14, 19}));
    EXPECT_EQ(image->capInsets(), ui::EdgeInsets{});
    EXPECT_EQ(&s->rgba(), &image->rgba()); // pixels are shared, not copied
}

// Pictures from outside are shrunk to what their drawing needs, in every
// format and kind the readers meet, and keep their size in points and
// their colours: each quarter of the picture in its own colour, the clear
// one clear where the format keeps alpha. Drawn at half the picture's side
// or less (an interlaced PNG is then read from its last pass) and at more.
TEST_F(ImageTest, PicturesForDisplayAreShrunkToTheirDrawingInEveryFormat) {
    // Each format draws an 80 × 40 picture in quarters. At scale 2 it is 40 × 20 points. Drawn at
    // 10 × 5 or 30 × 15 points with 2 pixels per point, it should decode to 20 × 10 or 60 × 30
    // pixels. Lossy JPEG gets the wider colour tolerance.
    for (PictureFormat format : PictureFormats::all()) {
        SCOPED_TRACE(PictureFormats::name(format));
        std::string bytes = PictureFormats::quarters(format, 80, 40);
        double tolerance = PictureFormats::isJpeg(format) ? 0.08 : 0.01;
        for (ui::Size drawn : {ui::Size{10, 5}, ui::Size{30, 15}}) {
            SCOPED_TRACE(drawn.width);
            auto image = Image::imageWithData(bytes, 2, drawn, 2);
            ASSERT_TRUE(image);
            int w = int(drawn.width * 2), h = int(drawn.height * 2);
            EXPECT_EQ(image->pixelWidth(), w);
            EXPECT_EQ(image->pixelHeight(), h);
            EXPECT_EQ(image->size(), (ui::Size{40, 20}));
            // Samples the centre of each quarter. The source point comes from x × 4 / w × 20: for
            // w = 20, x = 5 gives 20 and x = 15 gives 60, the centres of the 80-pixel-wide
            // quarters.
            for (auto [x, y] :
                 {std::pair{w / 4, h / 4}, {w * 3 / 4, h / 4}, {w / 4, h * 3 / 4}, {w * 3 / 4, h * 3 / 4}}) {
                PictureColour want = PictureFormats::stored(
                    format, PictureFormats::quarters(x * 4 / w * 20, y * 4 / h * 10, 80, 40));
                ui::Color got = image->pixelAt(x, y);
                SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
                EXPECT_TRUE(PictureFormats::drawnAs(got, want, tolerance));
            }
        }
        // A drawing larger than the picture takes the picture as it is.
        auto whole = Image::imageWithData(bytes, 1, ui::Size{400, 400}, 2);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->rgba(), Image::imageWithData(bytes)->rgba());
    }
}

// Clear pixels do not darken what they are averaged with; a picture too
// broken or too large to decode gives nothing.
TEST_F(ImageTest, ShrinkingWeighsColoursByAlphaAndRefusesWhatDoesNotDecode) {
    // Shrinking red beside a clear pixel to one pixel keeps 255, 0, 0 as the colour because clear
    // pixels carry no weight. Alpha averages (255 + 0) / 2 up to 128.
    auto bytes = testimages::png(2, 1, [](int x, int) { return x == 0 ? kRed : Px{0, 0, 0, 0}; });
    auto pixel = ui::ImageDecoder::decodeScaled(bytes, 1, 1);
    ASSERT_TRUE(pixel);
    EXPECT_EQ(pixel->rgba, (std::vector<uint8_t>{255, 0, 0, 128}));

    std::string png = testimages::solidPng(64, 64, kRed);
    // The broken inputs are half a PNG, plain text, a PNG 4097 pixels wide (one wider than the
    // 4096 a large picture passes with), and the first 20 bytes of a JPEG.
    for (const auto& broken :
         {png.substr(0, png.size() / 2), std::string("not a picture"), testimages::solidPng(4097, 1, kRed),
          jpeg(8, 8, [](int, int) { return kRed; }).substr(0, 20)}) {
        EXPECT_FALSE(Image::imageWithData(broken, 1, ui::Size{8, 8}, 1));
        EXPECT_FALSE(ui::ImageDecoder::decodeScaled(broken, 8, 8));
    }
}

// The check of downloaded bytes: a picture of any format passes when its
// file is whole; one cut inside its pixel data fails, wherever the cut
// lies, and so does whatever is no picture or starts broken.
TEST_F(ImageTest, ACheckPassesWholePicturesAndFailsCutOnes) {
    // A 96 × 64 noise picture in each format passes whole and fails when cut at half, at nine
    // tenths, or two bytes short of its end.
    for (PictureFormat format : PictureFormats::all()) {
        SCOPED_TRACE(PictureFormats::name(format));
        std::string bytes = PictureFormats::encode(format, 96, 64, PictureFormats::noise);
        EXPECT_TRUE(ui::ImageDecoder::looksDecodable(bytes));
        for (size_t cut : {bytes.size() / 2, bytes.size() * 9 / 10, bytes.size() - 2})
            EXPECT_FALSE(ui::ImageDecoder::looksDecodable(bytes.substr(0, cut))) << "cut at " << cut;
    }

    std::string png = testimages::solidPng(64, 64, kRed);
    std::string brokenData = png;
    // Overwrites the 8 bytes that follow the IDAT chunk type, the start of the compressed pixel
    // data.
    size_t data = brokenData.find("IDAT") + 4;
    brokenData.replace(data, 8, std::string(8, '\xff'));
    // Only the first rows of a large picture are decoded, but the whole file is checked.
    std::string big = PictureFormats::encode(PictureFormat::Png, 4096, 2048, PictureFormats::noise);
    std::string damagedEnd = big;
    // Flipping a byte 100 from the end damages data past the rows that get decoded, so the damage
    // is found only if the whole file is checked.
    damagedEnd[damagedEnd.size() - 100] ^= 0x55;
    struct Case {
        std::string name, bytes;
        bool passes;
    } cases[] = {
        {"header only", png.substr(0, 33), false},
        {"broken data", brokenData, false},
        {"no picture", "<html>busy</html>", false},
        {"past the side cap", testimages::solidPng(4097, 1, kRed), false},
        {"a large picture", big, true},
        {"a large picture cut in its last quarter", big.substr(0, big.size() * 3 / 4), false},
        {"a large picture damaged near its end", damagedEnd, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::ImageDecoder::looksDecodable(c.bytes), c.passes) << c.name;
}

} // namespace
