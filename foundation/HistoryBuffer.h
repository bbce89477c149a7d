#pragma once
// A fixed-length history of doubles over the owner's array, newest last, with a running mean:
// the flow controller keeps its recent flow readings in these.

class HistoryBuffer {
public:
    HistoryBuffer() = default;

    void Attach(double* values, int length);
    // Drops the oldest value and stores x as the newest.
    void Push(double x);
    void Fill(double x);
    int GetLength() const { return m_length; }
    // An index past the end gives the newest value; a negative one the oldest.
    double At(int index) const;
    double Last() const;
    // Mean of the n newest values; n <= 0 or beyond the length means all of them.
    double MeanOfLast(int n) const;

private:
    double* m_values = nullptr;  // not owned
    int m_length = 1;
};
