#pragma once

// Owned zero-terminated text with a recorded length (num) and the room that
// text() makes sure of before handing the buffer out (cap).
class stringa {
public:
    char* buf;
    int num;
    int cap;

    stringa();
    explicit stringa(int n);
    stringa(const stringa& s);
    stringa(const char* t);
    explicit stringa(char ch);
    ~stringa();

    stringa& operator=(const stringa& s);
    stringa& operator+=(const stringa& b);

    // Writable buffer with room for cap characters; valid until the next
    // call or change.
    char* text();
    void reserve(int n);

    char* at(int ind);
    int compareAt(const stringa& other, int from, int count) const;
    bool contains(char ch) const;
    bool lacks(char ch) const { return !contains(ch); }
    double asDouble(bool& leftover) const;
    void replaceAll(stringa old, stringa by);
    void resize(int n);
    bool find(stringa pattern, int* where) const;
    char* toUpper();
    char* toLower();
    void assignSubstring(const stringa& src, int from, int to);
    void assignUpTo(const stringa& src, int from, char delimiter);
};

stringa operator+(const stringa& a, const stringa& b);
bool operator<(const stringa& a, const stringa& b);
bool operator>(const stringa& a, const stringa& b);
bool operator==(const stringa& a, const stringa& b);
