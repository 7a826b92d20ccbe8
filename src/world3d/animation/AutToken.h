#pragma once

#include <istream>
#include <string>

// Reads the next token of a ".aut" text into token: blanks, tabs, line ends and commas
// separate tokens, and a token in double quotes may hold any of them. The byte that ends a
// token is consumed. At the end of the input the token is what was gathered, possibly
// empty, and the stream is left failed.
std::istream& ReadAutToken(std::istream& in, std::string& token);
