#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "routetable.h"
#include "servicestore.h"

// Small helpers that the scripts share: reading numbers from form fields strictly (a script acts
// on nothing it cannot read) and writing the list replies.

/// A whole decimal number, optionally negative, and nothing else; nullopt otherwise.
std::optional<long long> wholeNumber(std::string_view text);
/// A decimal number such as "3" or "2.5" and nothing else; nullopt otherwise.
std::optional<double> decimalNumber(std::string_view text);
/// text split at every separator; the empty text gives no items.
std::vector<std::string> splitList(std::string_view text, char separator);
/// A number in its shortest form: 3 as "3", 2.5 as "2.5".
std::string shortNumber(double value);

/// The list replies' markers.
inline constexpr const char* divider = "<<divider>>";
inline constexpr const char* recordEnd = "<<endder>>";
inline constexpr const char* commentEnd = "<<endcomment>>";

/// One record: the fields joined by the divider, followed by the end marker.
std::string record(const std::vector<std::string>& fields, const char* end);

/// The album named by the "albumid" field, when it belongs to the admin of "adminid".
std::optional<ServiceStore::Album> ownedAlbum(const ScriptCall& call);
/// The spread named by "spreadnumber" when it is in the album named by "albumid": a request made
/// under the wrong album must not reach another album's spread.
std::optional<ServiceStore::Spread> spreadOfAlbum(const ScriptCall& call);
