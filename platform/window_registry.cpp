#include "window_registry.h"

#include <unordered_map>

namespace {

std::unordered_map<HWND, TWindow*>& windows()
{
    static std::unordered_map<HWND, TWindow*> registry;
    return registry;
}

// Handles are never reused, so a stale one cannot reach a newer window.
std::uint32_t lastHandle = 0;

}  // namespace

HWND RegisterWindow(TWindow& window)
{
    const HWND handle{++lastHandle};
    windows().emplace(handle, &window);
    return handle;
}

void UnregisterWindow(HWND handle)
{
    windows().erase(handle);
}

TWindow* FindWindow(HWND handle)
{
    const auto found = windows().find(handle);
    return found == windows().end() ? nullptr : found->second;
}
