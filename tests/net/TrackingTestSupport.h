// Gzip members made with zlib for the tracking tests and harnesses.
#pragma once

#include <zlib.h>

#include <string>

// Compresses the text with a single deflate call and returns one complete gzip member.
inline std::string gzipMember(const std::string& text)
{
    z_stream stream{};
    // Adding 16 to the window bits of 15 selects the gzip header and trailer instead of zlib's.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so one Z_FINISH call can complete.
    std::string out(deflateBound(&stream, uLong(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}
