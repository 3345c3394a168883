#pragma once

#include <cstdint>

// Opaque name of an on-screen window. Workers carry handles, never window
// objects: a handle of a window that is gone is simply not found.
enum class HWND : std::uint32_t {};

// A message as the window tables see it: the message number and its two
// parameters, packed as the system packs them.
struct TMessage {
    unsigned Id;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    // Set by DefaultProcessing: the platform then handles the message itself.
    bool Defaulted = false;
};

inline constexpr unsigned WM_DESTROY = 0x0002;
inline constexpr unsigned WM_SIZE = 0x0005;
inline constexpr unsigned WM_PAINT = 0x000F;
inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr unsigned WM_PARENTNOTIFY = 0x0210;

inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000;
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr std::uint32_t WS_EX_MDICHILD = 0x00000040;
inline constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x00000200;
