#pragma once

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <vector>

// What the benchmarks read off the process: its peak resident memory and elapsed times.
namespace measures {

// Peak resident size of this process in MB (VmHWM), or -1 where /proc cannot tell.
inline double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

inline double milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1.0e6;
}

// The middle value (the upper one of an even count), 0 for none.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace measures
