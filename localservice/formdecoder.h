#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Decodes an application/x-www-form-urlencoded body the way the service's scripts read it: pieces
/// split on "&", then on the first "="; "+" becomes a blank and %XX the byte XX. A broken escape is
/// kept as written, and empty pieces are skipped. Fields keep their order.
std::vector<std::pair<std::string, std::string>> decodeFormBody(std::string_view body);

/// Undoes the escaping of one key or value.
std::string decodeFormText(std::string_view text);
