// What the vocal-filter pad asks of its owner: where the filter's moving
// cursor is, how large its radius is, and which parameter each grid handle
// stands for. The editor's instrument interface implements it.
//
// Grid handles: 0 a parameter the grid only listens to; 1 and 2 the x and y
// of vowel point 0, 3 and 4 of point 1, and so on to 9 and 10 for point 4;
// 11 and 12 the x and y of the cursor; 13 a parameter set to 0 after every
// move of a point.
//
// Threads: the UI thread only.
#pragma once

class ADragableFormantGridClient
{
public:
    static constexpr int kHandleCount = 14;
    static constexpr int kListenHandle = 0;
    static constexpr int kCursorXHandle = 11;
    static constexpr int kMoveHandle = 13;
    // The point index of the filter's cursor in getFormantPoint.
    static constexpr int kCursorPoint = 5;

    virtual ~ADragableFormantGridClient() = default;
    // The position (0..1 each) of vowel point 0-4 or of the cursor (5); false
    // when there is none.
    virtual bool getFormantPoint(int index, float* x, float* y) = 0;
    // The cursor's radius (0..1); false when there is none.
    virtual bool getFormantRadius(float* radius) = 0;
    // The parameter index of grid handle 0-13; -1 for any other handle.
    virtual int getFormantGridParameter(int handle) = 0;
};
