/*
 * Looks up users and their workspaces in the catalog and answers the account reads as JSON. Public
 * methods take m_mutex themselves, while the ...Locked helpers expect the caller to hold it and
 * throw HttpError instead of returning nothing. Reaching a workspace through a user needs both
 * membership in the user's orgIds and a matching catalog entry.
 */
#include "DemoState.h"

#include "DemoStateHelpers.h"
#include "HttpError.h"

#include <algorithm>
#include <set>

// The accounts: users, their workspaces, credits and usage, and how the sign-in page behaves.

using nlohmann::json;
using namespace demo_state;

// The optional holds a copy of the user, so the result stays usable after the lock is released.
std::optional<User> DemoState::findUser(const std::string &userId) const
{
    std::lock_guard lock(m_mutex);
    for (const User &user : m_catalog.users) {
        if (user.userId == userId)
            return user;
    }
    return std::nullopt;
}

// The reference points into m_catalog.users and is only good while the caller holds m_mutex and
// the catalog is not reseeded.
const User &DemoState::requireUserLocked(const std::string &userId) const
{
    for (const User &user : m_catalog.users) {
        if (user.userId == userId)
            return user;
    }
    throw HttpError(404, "User not found");
}

const Workspace &DemoState::requireWorkspaceLocked(const std::string &userId, const std::string &orgId) const
{
    // A missing orgId is bad input (400), checked before the user lookup, so it is told apart from
    // an unknown workspace.
    if (orgId.empty())
        throw HttpError(400, "organizationId is required");
    const User &user = requireUserLocked(userId);
    // A workspace that exists but is not in the user's orgIds answers 404, just like one that does
    // not exist.
    if (std::find(user.orgIds.begin(), user.orgIds.end(), orgId) == user.orgIds.end())
        throw HttpError(404, "Workspace not found");
    for (const Workspace &workspace : m_catalog.workspaces) {
        if (workspace.orgId == orgId)
            return workspace;
    }
    throw HttpError(404, "Workspace not found");
}

// No membership check here; the control operations use it to name a workspace without a user.
Workspace &DemoState::workspaceLocked(const std::string &orgId)
{
    for (Workspace &workspace : m_catalog.workspaces) {
        if (workspace.orgId == orgId)
            return workspace;
    }
    throw HttpError(404, "Workspace not found");
}

json DemoState::me(const std::string &userId) const
{
    std::lock_guard lock(m_mutex);
    const User &user = requireUserLocked(userId);
    return json{{"isLoggedIn", true},
                {"user",
                 {{"userId", user.userId},
                  {"email", user.email},
                  {"firstName", optionalText(user.firstName)},
                  {"lastName", optionalText(user.lastName)}}}};
}

json DemoState::workspaces(const std::string &userId) const
{
    std::lock_guard lock(m_mutex);
    const User &user = requireUserLocked(userId);
    json items = json::array();
    // Items follow the order of the user's orgIds; an orgId with no catalog workspace is skipped
    // without an error.
    for (const std::string &orgId : user.orgIds) {
        for (const Workspace &workspace : m_catalog.workspaces) {
            if (workspace.orgId != orgId)
                continue;
            json organization = {{"name", optionalText(workspace.name)}, {"slug", optionalText(workspace.slug)}};
            items.push_back({{"membership", {{"organization_id", workspace.orgId}, {"role_title", workspace.roleTitle}}},
                             {"organization", organization}});
        }
    }
    return json{{"workspaces", items}, {"currentWorkspaceId", user.currentOrgId}};
}

json DemoState::credits(const std::string &userId, const std::string &orgId) const
{
    std::lock_guard lock(m_mutex);
    return requireWorkspaceLocked(userId, orgId).credits;
}

json DemoState::usage(const std::string &userId, const std::string &orgId) const
{
    std::lock_guard lock(m_mutex);
    return requireWorkspaceLocked(userId, orgId).usage;
}

DemoState::SignInSettings DemoState::signIn() const
{
    std::lock_guard lock(m_mutex);
    return m_signIn;
}
