#ifndef KYRX_ENGINE_ISOTRACK_H
#define KYRX_ENGINE_ISOTRACK_H

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

/// A six-degree-of-freedom magnetic tracker on a serial port: the position
/// (centimetres) and orientation quaternion of up to four sensor stations.
/// The tracker state is class-wide (one tracker a process). A reader thread
/// keeps the latest record of every station; the view asks for the second
/// station's values while head tracking is on. The port is a POSIX serial
/// device (raw, 115200 baud, 8N1), "/dev/ttyS0" unless another is named.
class Isotrack {
public:
    Isotrack();
    /// Ends the reader and closes the port when this tracker opened them.
    ~Isotrack();
    Isotrack(const Isotrack&) = delete;
    Isotrack& operator=(const Isotrack&) = delete;

    /// Opens and configures the port, resets the device and waits (at most
    /// maxWaitMs) until it reports ready, then asks for station 2's output
    /// list and metric units. 0 on success; 1, after "Error opening port",
    /// when the port cannot be opened or configured.
    int Initialize(int verbose, const std::string& device = "/dev/ttyS0", int maxWaitMs = 10000);
    /// Output list of station 2: position, quaternion, line end.
    void SetQuaternionIsotrack();
    /// The same output list for each of the stations 1 to 4.
    void SetQuaternionFastrack();
    /// 0 when the device reports ready, 1 when busy or silent.
    int GetStatus();
    /// Resets the alignment of station 1 and waits until the device is ready.
    void Calibrate(int maxWaitMs = 10000);
    /// Starts the reader thread (continuous output).
    void LaunchPositionThread();

    /// The last values of a station (index 0 to 3), under the lock; false
    /// (values untouched) for another index.
    static bool GetPosition(int station, double* x, double* y, double* z, double* q1, double* q2, double* q3,
                            double* q4);
    /// One line a station: "n: x, y, z, q1, q2, q3, q4".
    static void PrintValues();
    /// Whether a reader runs, so that the view can take the head's place.
    static bool isRunning() { return running.load(); }

    /// Reads one data record, the 53 bytes "0", the station digit 1 to 4,
    /// then a status character, x, y, z and four quaternion values. A record
    /// that is short, holds another station digit or does not hold all
    /// seven numbers is refused (false) and stores nothing.
    static bool storeRecord(const char* record, std::size_t length);
    /// Feeds bytes from the device through the record framing: a record
    /// begins at a "0" followed by a station digit; anything else is skipped.
    /// Answers the number of records stored.
    static int feed(const char* bytes, std::size_t length);
    /// Forgets every station's values and any partly received record.
    static void clear();

    static const std::size_t recordLength = 53;
    static float (&x)[4], (&y)[4], (&z)[4];
    static float (&q1)[4], (&q2)[4], (&q3)[4], (&q4)[4];
    static std::mutex& CriticalSection;

private:
    void PositionThread();
    void write(const char* text, std::size_t length);
    std::size_t readSome(char* buffer, std::size_t size);

    int port;
    std::thread reader;
    std::atomic<bool> stopReader;
    static std::atomic<bool>& running;
};

#endif
