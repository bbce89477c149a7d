/*
 * Works in place on the attached array: Push shifts every value one slot toward the front, reads
 * clamp their indices, and every read gives 0 before Attach.
 */
#include "foundation/HistoryBuffer.h"

#include <algorithm>

void HistoryBuffer::Attach(double* values, int length)
{
    m_values = values;
    // A length below 1 becomes 1, so the array must hold at least one value.
    m_length = length > 0 ? length : 1;
}

void HistoryBuffer::Push(double x)
{
    if (!m_values)
        return;
    std::copy(m_values + 1, m_values + m_length, m_values);
    m_values[m_length - 1] = x;
}

void HistoryBuffer::Fill(double x)
{
    if (m_values)
        std::fill(m_values, m_values + m_length, x);
}

double HistoryBuffer::At(int index) const
{
    if (!m_values)
        return 0.0;
    return m_values[std::clamp(index, 0, m_length - 1)];
}

double HistoryBuffer::Last() const
{
    return m_values ? m_values[m_length - 1] : 0.0;
}

double HistoryBuffer::MeanOfLast(int n) const
{
    if (!m_values)
        return 0.0;
    if (n <= 0 || n > m_length)
        n = m_length;
    double sum = 0.0;
    // Example: n 3 of a length of 5 sums slots 2 to 4.
    for (int i = m_length - n; i < m_length; ++i)
        sum += m_values[i];
    return sum / n;
}
