// The password-reset script: a photographer's address gets a new password by mail.
#include <random>
#include <string>

#include "routetable.h"
#include "scripts.h"
#include "servicestore.h"

namespace {
// The script's path as the router sees it: the program posts it with a bare "?" behind it, which
// the server takes as an empty query.
constexpr const char* passwordResetPath = "/crm_scripts/velbo/velboForgotPWUpdatePW.php";
constexpr const char* resetSender = "support@velbo.test";
constexpr int newPasswordLength = 10;

std::string newPassword() {
    static constexpr char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    std::random_device entropy;
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    std::string password;
    for (int i = 0; i < newPasswordLength; ++i)
        password += alphabet[pick(entropy)];
    return password;
}

ScriptReply forgotPassword(const ScriptCall& call) {
    const std::string email = call.post("user_email");
    if (email.empty())
        return {"email not found"};
    if (const auto account = call.store.accountByEmail(email)) {
        const std::string password = newPassword();
        if (!call.store.setPassword(account->id, password))
            return {"Error: the password could not be changed"};
        call.store.addMail(
            {account->email, resetSender, "Your new Velbo password",
             "Hello " + account->firstName + ",\n\nyour new Velbo password is " + password + "\n", "",
             passwordResetPath});
        return {"email sent"};
    }
    if (call.store.isClientEmail(email))
        return {"client email"};
    return {"email not found"};
}
} // namespace

void addPasswordResetScripts(RouteTable& routes) {
    routes.add(passwordResetPath, forgotPassword);
}
