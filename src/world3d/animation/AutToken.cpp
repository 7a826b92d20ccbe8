#include "world3d/animation/AutToken.h"

namespace {

bool IsSeparator(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

} // namespace

std::istream& ReadAutToken(std::istream& in, std::string& token)
{
    token.clear();
    std::streambuf* buffer = in.rdbuf();
    if (!in || !buffer) {
        in.setstate(std::ios::failbit);
        return in;
    }
    using Traits = std::istream::traits_type;
    // Byte by byte from the buffer: the stream's own extraction would stop at its notion of
    // blanks and cost a sentry per byte.
    int c = buffer->sbumpc();
    while (c != Traits::eof() && IsSeparator(c))
        c = buffer->sbumpc();
    if (c == Traits::eof()) {
        in.setstate(std::ios::eofbit | std::ios::failbit);
        return in;
    }
    if (c == '"') {
        for (c = buffer->sbumpc(); c != Traits::eof() && c != '"'; c = buffer->sbumpc())
            token.push_back(static_cast<char>(c));
    } else {
        for (; c != Traits::eof() && !IsSeparator(c); c = buffer->sbumpc())
            token.push_back(static_cast<char>(c));
    }
    if (c == Traits::eof())
        in.setstate(std::ios::eofbit | std::ios::failbit);
    return in;
}
