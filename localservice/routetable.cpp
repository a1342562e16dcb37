// The path -> script table.
#include "routetable.h"

void RouteTable::add(const std::string& path, Script script) {
    m_scripts[path] = std::move(script);
}

const Script* RouteTable::find(const std::string& path) const {
    const auto it = m_scripts.find(path);
    return it == m_scripts.end() ? nullptr : &it->second;
}

std::string ScriptCall::post(const std::string& key) const {
    const auto& form = request.form;
    for (auto it = form.rbegin(); it != form.rend(); ++it) {
        if (it->first == key)
            return it->second;
    }
    return {};
}
