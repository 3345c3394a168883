#pragma once

#include "window_messages.h"

#include <vector>

class TWindow;

// One row of a message table: a message, or for WM_COMMAND a command id, and
// the member function that answers it.
struct TResponseEntry {
    unsigned Message;
    unsigned Command;
    void (*Answer)(TWindow& window, TMessage& message);

    bool Matches(const TMessage& message) const
    {
        return message.Id == Message && (Message != WM_COMMAND || (message.WParam & 0xFFFF) == Command);
    }
};

// A class's own table and the table of its base, searched after it.
struct TResponseTable {
    const TResponseTable* Base;
    std::vector<TResponseEntry> Entries;
};

namespace response_detail {
template <class>
struct ClassOf;
template <class W, class R, class... A>
struct ClassOf<R (W::*)(A...)> {
    using type = W;
};
template <auto Handler>
using Owner = typename ClassOf<decltype(Handler)>::type;
}  // namespace response_detail

// Menu command `id` answered by a handler without arguments.
template <auto Handler>
TResponseEntry OnCommand(unsigned id)
{
    return {WM_COMMAND, id, [](TWindow& window, TMessage&) {
                (static_cast<response_detail::Owner<Handler>&>(window).*Handler)();
            }};
}

// A message answered by a handler that takes the message itself.
template <auto Handler>
TResponseEntry OnMessage(unsigned message)
{
    return {message, 0, [](TWindow& window, TMessage& m) {
                (static_cast<response_detail::Owner<Handler>&>(window).*Handler)(m);
            }};
}

// WM_PARENTNOTIFY answered by a handler given the event, the child's handle
// and the child's id, unpacked as the system packs them.
template <auto Handler>
TResponseEntry OnParentNotify()
{
    return {WM_PARENTNOTIFY, 0, [](TWindow& window, TMessage& m) {
                (static_cast<response_detail::Owner<Handler>&>(window).*Handler)(
                    static_cast<unsigned>(m.WParam & 0xFFFF), static_cast<HWND>(m.LParam),
                    static_cast<unsigned>((m.WParam >> 16) & 0xFFFF));
            }};
}
