/*
 * Packs a list of words, and open files if there are some, into one socket message and unpacks it
 * at the other end. Both directions use the same format, a zero byte after each word, with
 * descriptors travelling beside the text as SCM_RIGHTS control data. Both functions retry when a
 * signal interrupts them and report any other failure as false.
 */
#include "machine_messages.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

// More than any command line of the tests.
constexpr std::size_t LongestMessage = 65536;
// Sizes the control buffer on both sides, so a caller of SendWords must pass no more files than
// this.
constexpr std::size_t MostFiles = 4;

}  // namespace

bool SendWords(int socket, const std::vector<std::string>& words, const std::vector<int>& files)
{
    std::string text;
    // "signal", "7", "9" becomes 11 bytes, zeros included. An empty word survives as a lone zero
    // byte, but a word must not contain one itself.
    for (const std::string& word : words)
        text.append(word).push_back('\0');
    iovec data{text.data(), text.size()};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MostFiles)] = {};
    if (!files.empty()) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * files.size());
        cmsghdr* passed = CMSG_FIRSTHDR(&message);
        passed->cmsg_level = SOL_SOCKET;
        passed->cmsg_type = SCM_RIGHTS;
        passed->cmsg_len = CMSG_LEN(sizeof(int) * files.size());
        std::memcpy(CMSG_DATA(passed), files.data(), sizeof(int) * files.size());
    }
    // MSG_NOSIGNAL turns a closed peer into an error returned here, where SIGPIPE would by default
    // end the process.
    ssize_t sent = 0;
    do
        sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(text.size());
}

bool ReceiveWords(int socket, std::vector<std::string>& words, std::vector<int>& files)
{
    words.clear();
    files.clear();
    std::string text(LongestMessage, '\0');
    iovec data{text.data(), text.size()};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MostFiles)] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = 0;
    // The flag marks descriptors close-on-exec as they arrive, leaving no moment in which another
    // thread's fork and exec could inherit them.
    do
        got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    for (cmsghdr* passed = CMSG_FIRSTHDR(&message); passed != nullptr; passed = CMSG_NXTHDR(&message, passed)) {
        if (passed->cmsg_level != SOL_SOCKET || passed->cmsg_type != SCM_RIGHTS)
            continue;
        // The length includes the header, so that is taken off first: two files leave 8 bytes of
        // 4-byte integers, a count of 2.
        const std::size_t count = (passed->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        files.resize(count);
        std::memcpy(files.data(), CMSG_DATA(passed), sizeof(int) * count);
    }
    text.resize(static_cast<std::size_t>(got));
    // The zero after the last word moves start to the end of the text, so no empty word is added.
    // Text lacking that zero still gives its last word.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        words.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return true;
}
