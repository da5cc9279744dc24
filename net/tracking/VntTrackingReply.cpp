/*
 * Turns raw replies of the tracking service into data the client can use. One function walks a
 * line once and collects its tag pairs, the other unpacks a compressed body member by member. Both
 * add to the caller's container and leave what is already in it.
 */
#include "net/tracking/VntTrackingReply.h"

#include "base/BtkLogger.h"

#include <zlib.h>

#include <cstdio>

bool parseTagPairs(const std::string& line, std::vector<VntTagPair>& pairs)
{
    std::string tag, openTag, value;
    bool inTag = false, closing = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '{') {
            if (i + 1 == line.size()) {
                std::fputs("Parse error: open tag on end of line!\n", stderr);
                return false;
            }
            inTag = true;
            // Forgets a "/" met inside the value, so that the coming tag counts as closing only by
            // its own slash. {a}1/2{/a} thus gives the pair a, 12.
            closing = false;
        } else if (c == '/') {
            closing = true;
        } else if (c == '}') {
            inTag = false;
            if (closing && tag == openTag) {
                pairs.emplace_back(tag, value);
                closing = false;
                tag.clear();
                value.clear();
            } else if (closing) {
                std::fprintf(stderr, "Warning: tag pair mismatch: {%s}, {/%s}\n", openTag.c_str(), tag.c_str());
            } else {
                openTag = tag;
                tag.clear();
                value.clear();
            }
        } else if (inTag) {
            tag += c;
        } else {
            value += c;
        }
    }
    return true;
}

int inflateGzip(std::string body, std::string& text, size_t maxText)
{
    constexpr size_t headerSize = 10, trailerSize = 8, chunk = 16384;
    size_t position = 0, produced = 0;
    int code = Z_OK;
    for (;;) {
        z_stream stream{};
        // Negative window bits make zlib expect bare deflate data, which is why the gzip header is
        // stepped over by hand below.
        code = inflateInit2(&stream, -15);
        if (code != Z_OK) {
            std::fprintf(stderr, "inflateInit() failed!: %d\n", code);
            return code;
        }
        if (body.size() <= position + headerSize) {
            inflateEnd(&stream);
            return Z_DATA_ERROR;
        }
        stream.next_in = reinterpret_cast<Bytef*>(&body[position + headerSize]);
        stream.avail_in = uInt(body.size() - position - headerSize);
        unsigned char out[chunk];
        // A full output chunk means more may be waiting, so the loop goes on until inflate leaves
        // room in the chunk or reports the end.
        do {
            stream.next_out = out;
            stream.avail_out = chunk;
            code = inflate(&stream, Z_NO_FLUSH);
            if (code == Z_NEED_DICT) {
                std::fputs("inflate() Need dictionary!\n", stderr);
                code = Z_DATA_ERROR;
            }
            if (code == Z_DATA_ERROR || code == Z_MEM_ERROR) {
                std::fprintf(stderr, "inflate() failed!: %s\n", stream.msg ? stream.msg : "");
                inflateEnd(&stream);
                return code;
            }
            const size_t got = chunk - stream.avail_out;
            // Tested before the append, so text never grows by more than maxText over all members
            // together.
            if (produced + got > maxText) {
                logPrintf(LOG_ERROR, "Inflated tracking reply passes %zu bytes, rest dropped", maxText);
                inflateEnd(&stream);
                return Z_BUF_ERROR;
            }
            text.append(reinterpret_cast<const char*>(out), got);
            produced += got;
        } while (stream.avail_out == 0 && code != Z_STREAM_END);
        const size_t consumed = size_t(stream.next_in - reinterpret_cast<Bytef*>(&body[0]));
        inflateEnd(&stream);
        const size_t next = consumed + trailerSize;
        // A member of 10 header, 20 data and 8 trailer bytes at position 0 gives consumed 30 and
        // next 38. Another round needs more than 8 bytes after that; a shorter rest is ignored.
        if (code == Z_STREAM_END && next < body.size() && body.size() - next > trailerSize) {
            position = next;
            continue;
        }
        break;
    }
    return code == Z_STREAM_END ? 0 : Z_DATA_ERROR;
}
