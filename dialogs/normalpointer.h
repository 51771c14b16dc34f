#pragma once

// While it lives, the normal pointer shows over a window that asks or tells the user something,
// even when the program is busy: the busy pointer of the work around it comes back afterwards.
// Without a busy pointer it changes nothing.
class NormalPointer {
public:
    NormalPointer();
    ~NormalPointer();
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;

private:
    bool m_pushed = false;
};
