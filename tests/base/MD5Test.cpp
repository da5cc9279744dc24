/*
 * Compares MD5 digests with known values, feeding each input as one buffer, byte by byte, from a
 * stream and from a file, so that buffering inside the digest can't change the result. The order
 * is update() as often as needed, finalize() once, then the digest; the last test breaks this
 * order and checks the messages.
 */
#include "base/MD5.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Vector { std::string input; const char* digest; };

std::vector<Vector> vectors()
{
    // MD5 appends one marker byte and an 8-byte length and fills up to 64-byte blocks. 55 bytes
    // just fit, as 55 + 1 + 8 = 64, while 56 need a second block.
    return {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Padding limits.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    };
}

} // namespace

TEST(MD5, MatchesReferenceVectorsHoweverFed)
{
    TempDir dir;
    for (const Vector& v : vectors()) {
        MD5 whole;
        whole.update(v.input.data(), static_cast<uint32_t>(v.input.size()));
        whole.finalize();
        EXPECT_EQ(whole.hexDigest(), v.digest) << v.input.size();

        MD5 bytes;
        for (char c : v.input)
            bytes.update(&c, 1);
        bytes.finalize();
        EXPECT_EQ(bytes.hexDigest(), v.digest);

        std::istringstream stream(v.input);
        MD5 fromStream;
        fromStream.update(stream);
        fromStream.finalize();
        EXPECT_EQ(fromStream.hexDigest(), v.digest);

        FILE* file = fopen(dir.write("v.bin", v.input).c_str(), "rb");
        MD5 fromFile;
        fromFile.update(file); // closes it
        fromFile.finalize();
        EXPECT_EQ(fromFile.hexDigest(), v.digest);
    }
}

TEST(MD5, LargeInputAcrossBlocks)
{
    std::string big(1000000, 'a');
    MD5 md5;
    // 500001 is 7812 blocks of 64 and 33 bytes over, so the second call has to continue a partly
    // filled block.
    md5.update(big.data(), 500001);
    md5.update(big.data() + 500001, static_cast<uint32_t>(big.size() - 500001));
    md5.finalize();
    EXPECT_EQ(md5.hexDigest(), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(MD5, MisuseIsRefusedWithMessages)
{
    MD5 md5;
    testing::internal::CaptureStderr();
    // Even when refused, the call returns an array that the caller must free with delete[], here
    // holding an empty string.
    char* early = md5.hex_digest();
    EXPECT_STREQ(early, "");
    delete[] early;
    md5.update("abc", 3);
    md5.finalize();
    md5.update("x", 1);
    md5.finalize();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("MD5::hex_digest:  Can't get digest if you haven't finalized the digest!"), std::string::npos);
    EXPECT_NE(err.find("MD5::update:  Can't update a finalized digest!"), std::string::npos);
    EXPECT_NE(err.find("MD5::finalize:  Already finalized this digest!"), std::string::npos);
    // The refused update and the second finalize() left the digest of "abc" untouched, and the
    // early request didn't disturb it either.
    EXPECT_EQ(md5.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5.hexDigest(), md5.hexDigest());
}
