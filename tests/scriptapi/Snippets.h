#pragma once

// Lua snippets run for their result as text: Show, which writes any value without the
// binding's tostring (it takes numbers only), the chunk that runs a snippet into the global
// Result, and the result's text as the tests compare it.

#include <string>

inline const char* const ShowScript = R"lua(
function Show(v)
  if type(v) == 'number' then return string.format('%.14g', v) end
  if type(v) == 'string' then return v end
  if type(v) == 'boolean' then return v and 'true' or 'false' end
  return type(v)
end
)lua";

// Runs body as a function and leaves in Result its value through Show, or "error: " and the
// message.
inline std::string SnippetChunk(const std::string& body)
{
    return "local ok, v = pcall(function() " + body +
           " end)\n"
           "if ok then Result = Show(v) else Result = 'error: ' .. Show(v) end\n";
}

// The result's first line; an error's without the place the runtime puts in front.
inline std::string SnippetText(std::string result)
{
    result = result.substr(0, result.find('\n'));
    const std::size_t place = result.find("]:");
    if (result.starts_with("error: [string ") && place != std::string::npos)
        result = "error: " + result.substr(result.find(": ", place) + 2);
    return result;
}
