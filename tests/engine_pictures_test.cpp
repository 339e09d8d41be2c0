// Picture sizes without a GPU: PNG headers read once per file, shared entries, and a missing
// picture that gives one log line and a working 0 x 0 sprite.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/action.hpp"
#include "engine/pictures.hpp"
#include "support/engine_fixture.hpp"
#include "support/temp_folder.hpp"

using engine::Size;
using engine::Vec2;
using test::EngineTest;

namespace {

// The first 24 bytes of a PNG: signature, IHDR length and type, width and height.
std::string pngHeader(uint32_t w, uint32_t h) {
    // No zero byte sits among these eight, so building the string from a plain literal keeps them
    // all.
    std::string s = "\x89PNG\r\n\x1a\n";
    // The explicit length of 4 is needed: built from the bare literal, the string would end at its
    // first zero byte and the length field would vanish.
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Both numbers go out high byte first, as PNG stores them: 123 becomes 00 00 00 7b.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xff);
    s += std::string(5, '\0');  // the rest of IHDR is never read
    return s;
}

}  // namespace

// Adds a temporary folder to the engine fixture, so a test can put exact bytes on disk and hand
// their path to the reader.
class Pictures : public EngineTest {
  protected:
    std::string write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a caller opens the path. Binary mode keeps the \r\n of the signature unchanged on
        // every platform.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return (folder_ / name).string();
    }
    test::TempFolder folder_{"pictures"};
};

TEST_F(Pictures, ThePngHeaderGivesTheSize) {
    Size s;
    ASSERT_TRUE(engine::readPngSize(write("a.png", pngHeader(123, 45)), s));
    EXPECT_EQ(s, Size(123, 45));
}

TEST_F(Pictures, FilesThatAreNotPngsAreRefused) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text.png", "hello, not a picture at all"},
        {"short.png", "\x89PNG"},
        {"zero.png", pngHeader(0, 10)},
        {"absurd.png", pngHeader(100000, 10)},
        {"empty.png", ""},
        // Headers malformed in one place each.
        {"bad_signature.png", "\x89PNG\r\n\x1a\x0b" + pngHeader(10, 10).substr(8)},
        {"not_ihdr.png", pngHeader(10, 10).replace(12, 4, "IDAT")},
        {"ihdr_length.png", pngHeader(10, 10).replace(8, 4, std::string("\0\0\0\x0c", 4))},
        {"cut_in_ihdr.png", pngHeader(10, 10).substr(0, 20)},
    };
    for (const auto& c : cases) {
        Size s{7, 7};
        EXPECT_FALSE(engine::readPngSize(write(c.name, c.bytes), s)) << c.name;
    }
    Size s;
    EXPECT_FALSE(engine::readPngSize((folder_ / "nowhere.png").string(), s));
}

// Two limits apply together: 8192 a side and 16777216 pixels in all. 8192 x 2048 meets both
// exactly and is taken; 4097 x 4096 breaks only the area limit, and 8193 x 16 only the side limit.
// 65536 x 65536 is there because its product is 2^32, which wraps to 0 in 32-bit arithmetic and
// would then look small.
TEST_F(Pictures, APictureAboveTheLargestTheGameDecodesIsRefusedWithOneLine) {
    const struct {
        uint32_t w, h;
        bool taken;
    } cases[] = {
        {4096, 4096, true},    {8192, 2048, true},    {1536, 2048, true},
        {4097, 4096, false},   {8193, 16, false},     {16, 8193, false},
        {16000, 16000, false}, {65536, 65536, false}, {0xffffffff, 1, false},
    };
    // Set before the loop, since the files are written to the temporary folder but asked for by
    // bare name.
    engine::setAssetRoot(folder_.string());
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        SCOPED_TRACE(name);
        write(name, pngHeader(c.w, c.h));
        Size size;
        EXPECT_EQ(engine::readPngSize(engine::assetPath(name), size), c.taken);
        EXPECT_EQ(engine::readPngHeader(engine::assetPath(name), size),
                  c.taken ? engine::PngHeader::Readable : engine::PngHeader::TooLarge);
        // The size is filled in even for a refused picture, which is how the log line can quote
        // it.
        EXPECT_EQ(size, Size(float(c.w), float(c.h)));
        // Cleared after the direct header reads, so the log below holds just what creating the two
        // sprites adds.
        h.clearLog();
        auto* a = layer->addChild(engine::Sprite::create(name));
        // The second sprite of the same name must add no line: the refusal is logged once per
        // picture, not once per sprite.
        layer->addChild(engine::Sprite::create(name));
        if (c.taken) {
            EXPECT_TRUE(h.log().empty());
            EXPECT_EQ(a->contentSize(), Size(float(c.w), float(c.h)));
        } else {
            char line[200];
            std::snprintf(line, sizeof line,
                          "picture \"%s\" is %ux%u, larger than the game decodes (16777216 "
                          "pixels, 8192 a side); using an empty one",
                          name.c_str(), c.w, c.h);
            EXPECT_EQ(h.log(), std::vector<std::string>{line});
            EXPECT_EQ(a->contentSize(), Size(0, 0));
            // A refused picture still has an entry to point at; its found flag tells it from a
            // real one.
            EXPECT_FALSE(a->picture()->found);
        }
    }
}

TEST_F(Pictures, AMissingPictureLogsOnceAndGivesAWorking0x0Sprite) {
    h.clearLog();
    auto* a = layer->addChild(engine::Sprite::create("engine_test_nowhere.png"));
    auto* b = layer->addChild(engine::Sprite::create("engine_test_nowhere.png"));
    EXPECT_EQ(h.log().size(), 1u);
    EXPECT_EQ(a->contentSize(), Size(0, 0));
    EXPECT_EQ(a->pictureName(), "engine_test_nowhere.png");
    // Compares pointers: both sprites hold the same entry, which is why the second one logs
    // nothing.
    EXPECT_EQ(a->picture(), b->picture());
    a->setPosition({50, 60});
    EXPECT_EQ(a->boundingBox(), engine::Rect(50, 60, 0, 0));
    a->runAction(engine::moveTo(0.5f, {100, 60}));
    // Thirty frames of 1/60 s make up the 0.5 s of the move, so an empty sprite runs actions to
    // their end like any other.
    frames(30);
    EXPECT_EQ(a->position(), Vec2(100, 60));
    a->setPicture(picture(30, 20));  // a real picture later gives it a size
    EXPECT_EQ(a->contentSize(), Size(30, 20));
}

TEST_F(Pictures, ASizeIsReadOnceAndSharedByEverySprite) {
    auto* a = sprite(64, 32);
    auto* b = sprite(64, 32);
    EXPECT_EQ(a->picture(), b->picture());
    // Looking the name up again returns the entry the sprites already hold, not a fresh copy.
    EXPECT_EQ(engine::pictures().get(a->pictureName()), a->picture());
    EXPECT_EQ(a->contentSize(), Size(64, 32));
}

TEST_F(Pictures, RealAssetsAreReadFromTheAssetRoot) {
    // The built asset folder may still be growing; check whichever picture of it is there.
    const std::string name = "Button_home.png";
    if (!std::filesystem::exists(engine::assetPath(name))) GTEST_SKIP() << "no built assets yet";
    Size s;
    ASSERT_TRUE(engine::readPngSize(engine::assetPath(name), s));
    // The cached entry has to agree with a direct read of the same file's header.
    EXPECT_EQ(engine::pictures().get(name)->size, s);
    EXPECT_TRUE(engine::pictures().get(name)->found);
}

// The asset folder can change while the program runs (the tests do it; so may a host): every
// size is read again from the new folder, a picture it lacks is missing there, and the entries
// sprites already hold stay valid.
TEST_F(Pictures, ANewAssetFolderIsReadAgain) {
    const std::string previous = engine::assetRoot();
    test::TempFolder other("pictures_other");
    write("swap.png", pngHeader(30, 20));
    write("only_here.png", pngHeader(12, 12));
    std::ofstream(other / "swap.png", std::ios::binary) << pngHeader(50, 40);

    engine::setAssetRoot(folder_.string());
    const engine::Picture* swap = engine::pictures().get("swap.png");
    EXPECT_EQ(swap->size, Size(30, 20));
    EXPECT_TRUE(engine::pictures().get("only_here.png")->found);

    engine::setAssetRoot(other.string());
    auto* fresh = layer->addChild(engine::Sprite::create("swap.png"));
    EXPECT_EQ(fresh->contentSize(), Size(50, 40));
    EXPECT_EQ(engine::pictures().get("swap.png"), swap) << "the same entry, read again";
    EXPECT_EQ(swap->size, Size(50, 40));
    auto* gone = layer->addChild(engine::Sprite::create("only_here.png"));
    EXPECT_FALSE(gone->picture()->found);
    EXPECT_EQ(gone->contentSize(), Size(0, 0));
    engine::setAssetRoot(previous);
}
