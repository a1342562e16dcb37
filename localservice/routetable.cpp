// The path -> script table.
#include "routetable.h"

void RouteTable::add(const std::string& path, Script script) {
    m_scripts[path] = std::move(script);
}

void RouteTable::addPrefix(const std::string& prefix, Script script) {
    m_prefixes[prefix] = std::move(script);
}

// An exact entry wins over any prefix. rfind(prefix, 0) matches only at position 0. Two different
// prefixes that both match a path must differ in length, because map keys are unique, so the
// longest match is the only one of its length.
const Script* RouteTable::find(const std::string& path) const {
    if (const auto it = m_scripts.find(path); it != m_scripts.end())
        return &it->second;
    const Script* found = nullptr;
    size_t longest = 0;
    for (const auto& [prefix, script] : m_prefixes) {
        if (path.rfind(prefix, 0) == 0 && prefix.size() >= longest) {
            found = &script;
            longest = prefix.size();
        }
    }
    return found;
}

std::string ScriptCall::post(const std::string& key) const {
    const auto& form = request.form;
    // Walking backwards returns the last value sent under a repeated key: a=1 then a=2 gives "2".
    // No match gives an empty string.
    for (auto it = form.rbegin(); it != form.rend(); ++it) {
        if (it->first == key)
            return it->second;
    }
    return {};
}
