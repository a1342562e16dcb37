#pragma once

#include <functional>
#include <map>
#include <string>

#include "localservice.h"

class ServiceStore;

/// What a script answers. The program reads the body only; the status is for the log and curl.
struct ScriptReply {
    std::string body;
    int status = 200;
    std::string contentType = "text/html";
};

/// What a script is given: the request as logged, and the service's state.
struct ScriptCall {
    const LocalService::Request& request;
    ServiceStore& store;

    /// A form field as a PHP script sees it in $_POST: the last value sent under that key, or "".
    std::string post(const std::string& key) const;
};

using Script = std::function<ScriptReply(const ScriptCall&)>;

/// The script paths the service answers, each with its handler. Topics add their scripts through
/// the add*Scripts functions in scripts.h.
class RouteTable final {
public:
    void add(const std::string& path, Script script);
    /// A script for every path that starts with prefix (the image host's folders).
    void addPrefix(const std::string& prefix, Script script);
    /// The script for an exact path, else the one of the longest matching prefix, or nullptr.
    const Script* find(const std::string& path) const;

private:
    std::map<std::string, Script> m_scripts;
    std::map<std::string, Script> m_prefixes;
};
