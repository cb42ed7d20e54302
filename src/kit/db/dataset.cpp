#include "kit/db/dataset.h"

#include "kit/db/cells.h"
#include "kit/db/moneysum.h"

#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <pthread.h>
#include <time.h>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>
#include <unordered_map>

namespace {

// A growing array of plain values kept with malloc and realloc: a long
// list's columns grow by doubling, and realloc moves a large block by
// remapping its pages, where a vector would copy every value (and touch
// fresh pages) at each doubling, and again to give back what is spare.
template <class T> class Plain {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    Plain() = default;
    Plain(const Plain& o) { *this = o; }
    Plain(Plain&& o) noexcept : p_(o.p_), size_(o.size_), cap_(o.cap_) {
        o.p_ = nullptr;
        o.size_ = o.cap_ = 0;
    }
    Plain& operator=(const Plain& o) {
        if (this != &o) {
            size_ = 0;
            reserve(o.size_);
            if (o.size_)
                std::memcpy(p_, o.p_, o.size_ * sizeof(T));
            size_ = o.size_;
        }
        return *this;
    }
    Plain& operator=(Plain&& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(size_, o.size_);
        std::swap(cap_, o.cap_);
        return *this;
    }
    ~Plain() { std::free(p_); }

    size_t size() const { return size_; }
    size_t capacity() const { return cap_; }
    T* data() { return p_; }
    const T* data() const { return p_; }
    T& operator[](size_t i) { return p_[i]; }
    const T& operator[](size_t i) const { return p_[i]; }

    void push_back(T v) {
        if (size_ == cap_)
            reserve(cap_ < 16 ? 16 : cap_ * 2);
        p_[size_++] = v;
    }
    // Every value `v`, `n` of them.
    void assign(size_t n, T v) {
        size_ = 0;
        resize(n, v);
    }
    void resize(size_t n, T v = T{}) {
        if (n > cap_)
            reserve(n);
        for (size_t i = size_; i < n; ++i)
            p_[i] = v;
        size_ = n;
    }
    void append(const T* from, size_t n) {
        if (size_ + n > cap_)
            reserve(std::max(size_ + n, cap_ * 2));
        if (n)
            std::memcpy(p_ + size_, from, n * sizeof(T));
        size_ += n;
    }
    void shrink_to_fit() {
        if (cap_ == size_)
            return;
        if (size_ == 0) {
            std::free(p_);
            p_ = nullptr;
            cap_ = 0;
            return;
        }
        if (void* q = std::realloc(p_, size_ * sizeof(T))) {
            p_ = static_cast<T*>(q);
            cap_ = size_;
        }
    }

private:
    void reserve(size_t n) {
        if (n <= cap_)
            return;
        void* q = std::realloc(p_, n * sizeof(T));
        if (!q)
            throw std::bad_alloc();
        p_ = static_cast<T*>(q);
        cap_ = n;
    }
    T* p_ = nullptr;
    size_t size_ = 0, cap_ = 0;
};

} // namespace

// One column of the store. Every value not null is of the column's one
// kind, until a value of a second kind comes: then each row keeps its kind
// in a byte. Numbers keep their bits in `wide`, texts the offset of their
// bytes in `narrow`; a column of both kinds keeps both. A text is a varint
// of (length << 1 | UTF-16) and the text itself, as UTF-16 (two-byte
// aligned) where that is shorter than its UTF-8, as with Chinese, else as
// UTF-8. What is none of these (a blob, or a type a dialog posted) is kept
// as its QVariant.
struct DataSet::Column {
    enum Kind : quint8 { Null, Integer, Real, Text, Other };

    Kind kind = Null;
    bool mixed = false;
    bool hasWide = false, hasNarrow = false;
    Plain<quint64> wide;
    Plain<quint32> narrow;
    Plain<quint8> kinds;
    Plain<quint64> nulls;
    Plain<char> bytes;
    QHash<int, QVariant> others;

    bool isNull(int r) const {
        const auto w = static_cast<size_t>(r) / 64;
        return w < nulls.size() && (nulls[w] >> (r % 64) & 1u) != 0;
    }
    Kind kindAt(int r) const { return isNull(r) ? Null : mixed ? static_cast<Kind>(kinds[r]) : kind; }

    // Room for row `rows`, the next one, before it is set.
    void grow() {
        if (hasWide)
            wide.push_back(0);
        if (hasNarrow)
            narrow.push_back(0);
        if (mixed)
            kinds.push_back(Null);
    }

    // Row `r` of `rows` becomes a value of kind `k`; `bits` is a number's
    // bits or a text's offset.
    void set(int r, int rows, Kind k, quint64 bits) {
        const auto w = static_cast<size_t>(r) / 64;
        const quint64 bit = quint64{1} << (r % 64);
        if (w < nulls.size())
            nulls[w] &= ~bit;
        if (!others.isEmpty() && k != Other)
            others.remove(r);
        if (k == Null) {
            if (w >= nulls.size())
                nulls.resize(w + 1);
            nulls[w] |= bit;
            return;
        }
        if (k != kind) {
            if (kind == Null && !mixed) {
                kind = k;
            } else if (!mixed) {
                kinds.assign(rows, kind);
                mixed = true;
            }
        }
        if (mixed)
            kinds[r] = k;
        if (k == Integer || k == Real) {
            if (!hasWide) {
                wide.assign(rows, 0);
                hasWide = true;
            }
            wide[r] = bits;
        } else if (k == Text) {
            if (!hasNarrow) {
                narrow.assign(rows, 0);
                hasNarrow = true;
            }
            narrow[r] = static_cast<quint32>(bits);
        }
    }

    void setValue(int r, int rows, const QVariant& v);

    quint32 beginText(qsizetype length, bool utf16) {
        if (bytes.size() + 12 + 2 * static_cast<size_t>(length) > std::numeric_limits<quint32>::max())
            throw DbError(QStringLiteral("the list is too long to hold"));
        const auto at = static_cast<quint32>(bytes.size());
        auto header = static_cast<quint64>(length) << 1 | (utf16 ? 1u : 0u);
        do {
            const auto byte = static_cast<char>((header & 0x7f) | (header > 0x7f ? 0x80 : 0));
            bytes.push_back(byte);
            header >>= 7;
        } while (header != 0);
        if (utf16 && bytes.size() % 2 != 0)
            bytes.push_back(0);
        return at;
    }

    quint32 addUtf16(QStringView s) {
        const quint32 at = beginText(s.size(), true);
        const auto* p = reinterpret_cast<const char*>(s.utf16());
        bytes.append(p, static_cast<size_t>(s.size()) * 2);
        return at;
    }

    // A text as SQLite gives it.
    quint32 addUtf8(const char* p, int n) {
        // Its length in UTF-16 units: every byte that starts a character,
        // and one more for those beyond the first plane.
        qsizetype units = 0;
        for (int i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(p[i]);
            units += (b & 0xc0) != 0x80;
            units += b >= 0xf0;
        }
        if (2 * units + 1 < n) {
            const QString s = QString::fromUtf8(QByteArrayView(p, n));
            if (2 * s.size() + 1 < n)
                return addUtf16(s);
        }
        const quint32 at = beginText(n, false);
        bytes.append(p, static_cast<size_t>(n));
        return at;
    }

    QString text(quint32 at) const {
        size_t pos = at;
        quint64 header = 0;
        for (int shift = 0;; shift += 7) {
            const auto b = static_cast<unsigned char>(bytes[pos++]);
            header |= static_cast<quint64>(b & 0x7f) << shift;
            if ((b & 0x80) == 0)
                break;
        }
        const auto length = static_cast<qsizetype>(header >> 1);
        if ((header & 1) == 0)
            return QString::fromUtf8(QByteArrayView(bytes.data() + pos, length));
        pos += pos % 2;
        return QString(reinterpret_cast<const QChar*>(bytes.data() + pos), length);
    }

    QVariant value(int r) const {
        switch (kindAt(r)) {
        case Integer:
            return QVariant(static_cast<qlonglong>(wide[r]));
        case Real:
            return QVariant(std::bit_cast<double>(wide[r]));
        case Text:
            return QVariant(text(narrow[r]));
        case Other:
            return others.value(r);
        case Null:
        default:
            return {};
        }
    }

    void squeeze() {
        wide.shrink_to_fit();
        narrow.shrink_to_fit();
        kinds.shrink_to_fit();
        nulls.shrink_to_fit();
        bytes.shrink_to_fit();
    }

    qint64 bytesHeld() const {
        qint64 held = sizeof(Column) + wide.capacity() * sizeof(quint64) +
                      narrow.capacity() * sizeof(quint32) + kinds.capacity() +
                      nulls.capacity() * sizeof(quint64) + bytes.capacity();
        // A hash node, the variant, and what a text or blob in it holds.
        for (auto it = others.cbegin(); it != others.cend(); ++it) {
            held += 16 + sizeof(int) + sizeof(QVariant);
            if (it->typeId() == QMetaType::QString)
                held += it->toString().size() * 2;
            else if (it->typeId() == QMetaType::QByteArray)
                held += it->toByteArray().size();
        }
        return held;
    }
};

// A value posted or put back keeps its type: a long long, a double and a
// text (not null) are stored as such, anything else as it came.
void DataSet::Column::setValue(int r, int rows, const QVariant& v) {
    if (!v.isValid()) {
        set(r, rows, Null, 0);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        set(r, rows, Integer, static_cast<quint64>(v.toLongLong()));
        return;
    case QMetaType::Double:
        set(r, rows, Real, std::bit_cast<quint64>(v.toDouble()));
        return;
    case QMetaType::QString: {
        const QString s = v.toString();
        if (!s.isNull()) {
            set(r, rows, Text, addUtf16(s));
            return;
        }
        break;
    }
    default:
        break;
    }
    set(r, rows, Other, 0);
    others.insert(r, v);
}

// Texts met lately while loading, by a hash of their bytes. A list repeats
// the same few texts down its columns (the bill type, the warehouse, the
// operator, the day): a text met again points at the bytes stored for it
// before. A column whose texts hardly repeat (a serial, a bill number) is
// stored plainly after a while, as looking it up would only cost.
struct DataSet::TextShare {
    static constexpr int Slots = 1024, MaxSize = 48, Trial = 256;
    struct Slot {
        int column = -1;
        quint32 at = 0;
        int size = 0;
        char bytes[MaxSize];
        bool is(int c, const char* p, int n) const {
            return column == c && size == n && std::memcmp(bytes, p, n) == 0;
        }
    };
    struct Of {
        const Slot* last = nullptr;
        int hits = 0, misses = 0;
        bool plain = false;
    };
    std::vector<Slot> table;
    std::vector<Of> columns;

    // The texts met go with the block they were stored in; what was learnt
    // of each column's repeats stays.
    void nextBlock() {
        for (Slot& s : table)
            s.column = -1;
        for (Of& o : columns)
            o.last = nullptr;
    }

    quint32 add(Column& into, int c, const char* p, int n) {
        Of& of = columns[c];
        if (n > MaxSize || of.plain)
            return into.addUtf8(p, n);
        // Made on the first text met: a list of no texts or of one row has
        // nothing to share.
        if (table.empty())
            table.resize(Slots);
        if (of.last && of.last->is(c, p, n)) {
            ++of.hits;
            return of.last->at;
        }
        Slot& slot = table[qHash(QByteArrayView(p, n)) % Slots];
        of.last = &slot;
        if (slot.is(c, p, n)) {
            ++of.hits;
            return slot.at;
        }
        if (++of.misses == Trial)
            of.plain = of.hits < Trial;
        slot.column = c;
        slot.size = n;
        std::memcpy(slot.bytes, p, n);
        slot.at = into.addUtf8(p, n);
        return slot.at;
    }
};

// One value of a row, as the engine gives it.
struct DataSet::Value {
    int type = SQLITE_NULL;
    quint64 bits = 0;
    const char* bytes = nullptr;
    int size = 0;
};

template <class Next>
void DataSet::appendValues(std::vector<Column>& store, int rows, TextShare& share, Next&& next) {
    const int n = static_cast<int>(store.size());
    for (int i = 0; i < n; ++i) {
        Column& c = store[i];
        c.grow();
        const Value v = next(i);
        switch (v.type) {
        case SQLITE_INTEGER:
            c.set(rows, rows + 1, Column::Integer, v.bits);
            break;
        case SQLITE_FLOAT:
            c.set(rows, rows + 1, Column::Real, v.bits);
            break;
        case SQLITE_TEXT:
            c.set(rows, rows + 1, Column::Text, share.add(c, i, v.bytes, v.size));
            break;
        case SQLITE_BLOB: {
            c.set(rows, rows + 1, Column::Other, 0);
            const auto money = MoneyCarried(v.bytes, v.size);
            c.others.insert(rows, money ? QVariant::fromValue(*money) : QVariant(QByteArray(v.bytes, v.size)));
            break;
        }
        default:
            c.set(rows, rows + 1, Column::Null, 0);
            break;
        }
    }
}

namespace {

template <class Value> Value valueOf(const Cells& cells, int i) {
    const CellValue v = cells.raw(i);
    Value out;
    out.type = v.type;
    out.bits = v.bits;
    out.bytes = v.bytes;
    out.size = v.size;
    return out;
}

} // namespace

void DataSet::appendRow(const Cells& cells, std::vector<Column>& store, int rows, TextShare& share) {
    appendValues(store, rows, share, [&cells](int i) { return valueOf<Value>(cells, i); });
}

namespace {

// A list that waited in vain for the file says so in its own words.
DbError listError(const DbError& e) {
    return e.busy() ? DbError(BusyTexts::List, e.code(), e.sql()) : e;
}

// How a list shown on opening is read. reload() waits for the first screen:
// its first rows, or the end of a short select, or for as long as the reader
// has worked this long on the select without a row (a select that sums
// years of rows gives none until it is done: the window shows and its rows
// come later). The reader's own time is counted, not the clock's, so that a
// busy machine that keeps the reader waiting does not leave the window
// empty; the clock still bounds the wait, as a reader can wait for others.
// The reader hands its first rows over once it has this many or has read
// this long, then blocks of rows big enough to cost the window little, often
// enough that the grid grows a few times a second.
constexpr int FirstRows = 1000;
constexpr qint64 FirstNs = 250'000'000;
constexpr qint64 FirstWaitNs = 2'000'000'000;
constexpr qint64 FirstBlockNs = 100'000'000;
constexpr int BlockRows = 65536;
constexpr qint64 BlockNs = 150'000'000;
// Blocks built that the list has not taken yet: the building thread waits
// beyond these, and the stepping thread for it, so that what is on its way
// to a list that falls behind is bounded and never a second copy of the list
// (unless the list's thread is itself waiting, see Db::noteWaiting).
constexpr size_t MostReady = 2;

using Clock = std::chrono::steady_clock;

} // namespace

// Rows read apart, kept as the list keeps them, to be appended to its store.
struct DataSet::Block {
    std::vector<Column> columns;
    int rows = 0;
};

// A select read on a thread of its own: what the list and the reading
// thread share, under `m` but for `stop`.
struct DataSet::Reading {
    // The list's connection, whose thread takes the rows.
    const Db* db = nullptr;
    QString sql;
    QVariantList params;
    int columns = 0;
    std::mutex m;
    std::condition_variable changed;
    std::deque<Block> ready;
    // Every row built and in `ready`: `done` follows as soon as the reading
    // lets the file go.
    bool built = false;
    // The last row read, or an error.
    bool done = false;
    // A reading thread took the select up (it touches the file only then).
    bool started = false;
    // The statement finalized: the file is let go.
    bool released = false;
    std::optional<DbError> error;
    // The reader's time when it began to step the select, once it has.
    std::optional<qint64> stepping;
    clockid_t readerClock{};

    // How long the reader has worked on the select, -1 before it began.
    qint64 steppedNs() const {
        timespec now{};
        if (!stepping || clock_gettime(readerClock, &now) != 0)
            return -1;
        return now.tv_sec * 1'000'000'000LL + now.tv_nsec - *stepping;
    }
    // Set by the list (under `m`, `changed` told), read by the threads and
    // by the engine as it steps.
    std::atomic<bool> stop{false};
    // Hears of the statement before it is stepped (a developer's trace).
    std::shared_ptr<const Db::ApartWatcher> watcher;
    // Tells the list that rows came; set and cleared by the list.
    std::function<void()> notify;
    bool notified = false;

    // Under `m`.
    void tell() {
        if (notify && !notified) {
            notified = true;
            notify();
        }
        changed.notify_all();
    }
};

DataSet::DataSet(Db& db, QObject* parent) : QObject(parent), db_(db) {}

DataSet::~DataSet() {
    stopSort();
    endStream();
}

// Rows the stepping thread copied out of the engine for the building thread:
// per value its type, then a number's 8 bytes or a text's or blob's size
// and bytes. Copying is all the stepping thread does beside stepping, so the
// file is held about as long as stepping the rows takes, while the list's
// columns are built beside it.
struct DataSet::Copied {
    struct Batch {
        Plain<char> bytes;
        int rows = 0;
    };
    static constexpr size_t BatchBytes = 64 * 1024;
    // The stepping thread waits while this many are still to be built.
    static constexpr size_t MostWaiting = 16;

    std::mutex m;
    std::condition_variable changed;
    std::deque<Batch> batches;
    // No batch comes after those waiting.
    bool end = false;
    // The building thread stopped before the end: on an error (`error`), or
    // because the list stopped the reading.
    std::atomic<bool> stopped{false};
    std::optional<DbError> error;
};

namespace {

// A batch is handed over once it holds this long a wait for the building
// thread, so that the first rows of a select that gives them slowly show.
constexpr qint64 HandOverNs = 5'000'000;

template <class T> void put(Plain<char>& bytes, const T& v) {
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T> T take(const char*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

} // namespace

void DataSet::buildApart(Reading& r, Copied& copied) {
    try {
        auto fresh = [&] {
            Block b;
            b.columns.resize(static_cast<size_t>(r.columns));
            return b;
        };
        Block block = fresh();
        TextShare share;
        share.columns.resize(static_cast<size_t>(r.columns));
        bool first = true;
        auto since = Clock::now();
        // False when the list stopped the reading while this waited.
        auto handOver = [&] {
            {
                // Not while the list's thread waits: it may wait for what
                // waits for this reading (another computer's commit).
                std::unique_lock lock(r.m);
                while (r.ready.size() >= MostReady && !r.stop && !r.db->waiting())
                    r.changed.wait_for(lock, std::chrono::milliseconds(2));
                if (r.stop)
                    return false;
                r.ready.push_back(std::move(block));
                r.tell();
            }
            block = fresh();
            share.nextBlock();
            first = false;
            since = Clock::now();
            return true;
        };
        auto due = [&] {
            return since + std::chrono::nanoseconds(first ? FirstBlockNs : BlockNs);
        };
        for (;;) {
            Copied::Batch batch;
            {
                std::unique_lock lock(copied.m);
                const auto ready = [&] { return !copied.batches.empty() || copied.end || r.stop; };
                // Rows built but not yet handed over go once their time is up,
                // even while no more come.
                if (block.rows > 0) {
                    if (!copied.changed.wait_until(lock, due(), ready)) {
                        lock.unlock();
                        if (!handOver())
                            return stopBuilding(copied, {});
                        continue;
                    }
                } else {
                    copied.changed.wait(lock, ready);
                }
                if (r.stop) {
                    lock.unlock();
                    return stopBuilding(copied, {});
                }
                if (copied.batches.empty())
                    break;
                batch = std::move(copied.batches.front());
                copied.batches.pop_front();
                copied.changed.notify_all();
            }
            const char* p = batch.bytes.data();
            for (int row = 0; row < batch.rows; ++row) {
                appendValues(block.columns, block.rows, share, [&p](int) {
                    Value v;
                    v.type = static_cast<unsigned char>(*p++);
                    if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
                        v.bits = take<quint64>(p);
                    } else if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
                        v.size = take<int>(p);
                        v.bytes = p;
                        p += v.size;
                    }
                    return v;
                });
                ++block.rows;
                if ((block.rows >= (first ? FirstRows : BlockRows) || Clock::now() >= due()) && !handOver())
                    return stopBuilding(copied, {});
            }
        }
        std::lock_guard lock(r.m);
        if (block.rows > 0)
            r.ready.push_back(std::move(block));
        r.built = true;
    } catch (const DbError& e) {
        stopBuilding(copied, e);
    } catch (const std::bad_alloc&) {
        stopBuilding(copied, DbError(QStringLiteral("读取数据失败：内存不足")));
    }
}

void DataSet::stopBuilding(Copied& copied, std::optional<DbError> error) {
    std::lock_guard lock(copied.m);
    copied.error = std::move(error);
    copied.stopped = true;
    copied.changed.notify_all();
}

void DataSet::readApart(const std::shared_ptr<Reading>& r, ApartLink* c, const QString& failure) {
    {
        // A list closed while this waited for a thread has let it go.
        std::lock_guard lock(r->m);
        if (r->stop) {
            r->done = r->released = true;
            r->changed.notify_all();
            return;
        }
        r->started = true;
    }
    std::optional<DbError> error;
    if (!c)
        error = DbError(failure);
    Copied copied;
    std::thread builder;
    // Whatever ends the stepping, the building thread is told and waited for.
    auto endBuilding = [&] {
        if (!builder.joinable())
            return;
        {
            std::lock_guard lock(copied.m);
            copied.end = true;
            copied.changed.notify_all();
        }
        builder.join();
    };
    try {
        if (c && !r->stop) {
            {
                std::lock_guard lock(r->m);
                timespec now{};
                if (pthread_getcpuclockid(pthread_self(), &r->readerClock) == 0 &&
                    clock_gettime(r->readerClock, &now) == 0)
                    r->stepping = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
            }
            builder = std::thread([&r, &copied] { buildApart(*r, copied); });
            const int columns = r->columns;
            Copied::Batch batch;
            QElapsedTimer clock;
            clock.start();
            auto handOver = [&] {
                std::unique_lock lock(copied.m);
                copied.changed.wait(
                    lock, [&] { return copied.batches.size() < Copied::MostWaiting || copied.stopped; });
                copied.batches.push_back(std::move(batch));
                copied.changed.notify_all();
                batch = {};
                clock.restart();
            };
            c->read(
                r->sql, r->params, columns, &r->stop,
                [&](const Cells& cells) {
                    for (int i = 0; i < columns; ++i) {
                        const Value v = valueOf<Value>(cells, i);
                        batch.bytes.push_back(static_cast<char>(v.type));
                        if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
                            put(batch.bytes, v.bits);
                        } else if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
                            put(batch.bytes, v.size);
                            batch.bytes.append(v.bytes, static_cast<size_t>(v.size));
                        }
                    }
                    ++batch.rows;
                    if (batch.bytes.size() >= Copied::BatchBytes || clock.nsecsElapsed() >= HandOverNs)
                        handOver();
                    return !copied.stopped;
                },
                r->watcher.get());
            if (!r->stop && !copied.stopped && batch.rows > 0)
                handOver();
            // The database is let go (read() has ended) before the last rows are built.
            endBuilding();
            if (copied.error)
                throw *copied.error;
        }
    } catch (const DbError& e) {
        error = listError(e);
    } catch (const std::bad_alloc&) {
        error = DbError(QStringLiteral("读取数据失败：内存不足"));
    }
    endBuilding();
    if (!error && copied.error)
        error = copied.error;
    std::lock_guard lock(r->m);
    r->error = std::move(error);
    r->done = r->released = true;
    r->tell();
}

void DataSet::appendColumn(Column& to, int rows, Column&& from, int n) {
    if (rows == 0) {
        to = std::move(from);
        return;
    }
    if (to.mixed || from.mixed || (to.kind != Column::Null && from.kind != Column::Null && to.kind != from.kind)) {
        if (!to.mixed) {
            to.kinds.assign(static_cast<size_t>(rows), to.kind);
            to.mixed = true;
        }
        if (from.mixed)
            to.kinds.append(from.kinds.data(), static_cast<size_t>(n));
        else
            to.kinds.resize(static_cast<size_t>(rows + n), from.kind);
    } else if (to.kind == Column::Null) {
        to.kind = from.kind;
    }
    const auto all = static_cast<size_t>(rows + n);
    if (from.hasWide && !to.hasWide) {
        to.wide.assign(static_cast<size_t>(rows), 0);
        to.hasWide = true;
    }
    if (from.hasWide)
        to.wide.append(from.wide.data(), static_cast<size_t>(n));
    else if (to.hasWide)
        to.wide.resize(all, 0);
    if (from.hasNarrow && !to.hasNarrow) {
        to.narrow.assign(static_cast<size_t>(rows), 0);
        to.hasNarrow = true;
    }
    if (from.hasNarrow) {
        // A text in UTF-16 starts on an even byte of its block: the block's
        // bytes go on an even offset too.
        if (to.bytes.size() % 2 != 0)
            to.bytes.push_back(0);
        if (to.bytes.size() + from.bytes.size() > std::numeric_limits<quint32>::max())
            throw DbError(QStringLiteral("the list is too long to hold"));
        const auto base = static_cast<quint32>(to.bytes.size());
        to.bytes.append(from.bytes.data(), from.bytes.size());
        const size_t at = to.narrow.size();
        to.narrow.append(from.narrow.data(), static_cast<size_t>(n));
        for (size_t i = at; i < all; ++i)
            to.narrow[i] += base;
    } else if (to.hasNarrow) {
        to.narrow.resize(all, 0);
    }
    for (size_t w = 0; w < from.nulls.size(); ++w)
        for (quint64 bits = from.nulls[w]; bits != 0; bits &= bits - 1) {
            const size_t r = static_cast<size_t>(rows) + w * 64 + static_cast<size_t>(std::countr_zero(bits));
            if (r / 64 >= to.nulls.size())
                to.nulls.resize(r / 64 + 1, 0);
            to.nulls[r / 64] |= quint64{1} << (r % 64);
        }
    for (auto it = from.others.cbegin(); it != from.others.cend(); ++it)
        to.others.insert(rows + it.key(), it.value());
}

void DataSet::load(const QString& sql, const QVariantList& params) {
    endStream();
    std::vector<Column> store;
    int rows = 0;
    TextShare share;
    QSharedPointer<const Columns> columns;
    try {
        columns = db_.forEachRow(sql, params, [&](const Cells& cells) {
            if (rows == 0) {
                store.resize(cells.count());
                share.columns.resize(store.size());
            }
            appendRow(cells, store, rows, share);
            ++rows;
        });
    } catch (const DbError& e) {
        throw listError(e);
    }
    store.resize(columns->size());
    for (Column& c : store)
        c.squeeze();
    sql_ = sql;
    params_ = params;
    columns_ = std::move(columns);
    rowsMoved();
    store_ = std::move(store);
    stored_ = rows;
    ordered_ = false;
    order_ = {};
    made_.clear();
}

void DataSet::clearStore() {
    rowsMoved();
    store_ = {};
    stored_ = 0;
    ordered_ = false;
    order_ = {};
    made_.clear();
}

void DataSet::open(const QString& sql, const QVariantList& params) {
    load(sql, params);
    state_ = State::Browse;
    current_ = rowCount() == 0 ? -1 : 0;
    emit reset();
    emit currentChanged(current_);
}

void DataSet::reload(const QString& sql, const QVariantList& params) {
    // Nothing reads the list while its first screen is read: the views
    // learn of the new rows from the one reset below, or of none from close().
    endStream();
    clearStore();
    current_ = -1;
    try {
        // Prepared here first: a select that cannot run fails at once, and
        // the views know the columns before the first row comes.
        try {
            columns_ = db_.columnsOf(sql, params);
        } catch (const DbError& e) {
            throw listError(e);
        }
        sql_ = sql;
        params_ = params;
        if (!db_.readableApart()) {
            load(sql, params);
        } else {
            store_.resize(columns_->size());
            auto reading = std::make_shared<Reading>();
            reading->db = &db_;
            reading->sql = sql;
            reading->params = params;
            reading->columns = columns_->size();
            reading->watcher = db_.apartWatcher();
            reading->notify = [this] { QMetaObject::invokeMethod(this, &DataSet::onArrived, Qt::QueuedConnection); };
            reading_ = reading;
            db_.addOpenRead(this, [this] { fetchAll(); });
            // A list that waits for a reading thread shows at once and
            // takes its rows when they come, never holding the window.
            if (db_.readApart(
                    [reading](ApartLink* c, const QString& failure) { readApart(reading, c, failure); })) {
                const Clock::time_point asked = Clock::now();
                std::unique_lock lock(reading->m);
                // A short select's last rows come with its end: taken at once,
                // they leave the list complete when the reload returns.
                const auto firstScreen = [&] {
                    return (!reading->ready.empty() && !reading->built) || reading->done ||
                           reading->steppedNs() >= FirstNs ||
                           Clock::now() - asked >= std::chrono::nanoseconds(FirstWaitNs);
                };
                while (!firstScreen()) {
                    db_.noteWaiting();
                    reading->changed.wait_for(lock, std::chrono::milliseconds(5));
                }
            }
            takeArrived(false);
        }
    } catch (...) {
        close();
        throw;
    }
    state_ = State::Browse;
    current_ = rowsIn() == 0 ? -1 : 0;
    emit reset();
    emit currentChanged(current_);
    if (!reading_)
        emit loaded();
}

bool DataSet::takeArrived(bool all) {
    if (!reading_)
        return true;
    Reading& r = *reading_;
    bool done = false;
    std::optional<DbError> error;
    // Waiting for every row, the blocks are taken as they come: the building
    // thread waits for room, and the list's rows are never held twice.
    do {
        std::deque<Block> got;
        {
            std::unique_lock lock(r.m);
            while (all && !r.done && r.ready.empty()) {
                db_.noteWaiting();
                r.changed.wait_for(lock, std::chrono::milliseconds(5));
            }
            got.swap(r.ready);
            r.notified = false;
            done = r.done;
            error = r.error;
            r.changed.notify_all();
        }
        try {
            if (!got.empty())
                rowsMoved();
            for (Block& b : got) {
                for (size_t c = 0; c < store_.size(); ++c)
                    appendColumn(store_[c], stored_, std::move(b.columns[c]), b.rows);
                stored_ += b.rows;
                b = {};
            }
        } catch (...) {
            endStream();
            throw;
        }
    } while (all && !done);
    if (!done)
        return false;
    endStream();
    if (error)
        throw *error;
    for (Column& c : store_)
        c.squeeze();
    return true;
}

void DataSet::endStream() {
    if (!reading_)
        return;
    Reading& r = *reading_;
    {
        std::unique_lock lock(r.m);
        r.notify = nullptr;
        r.stop = true;
        r.changed.notify_all();
        // A reading still waiting for a thread holds nothing: the list does
        // not wait for the other lists' readings to end.
        while (r.started && !r.released) {
            db_.noteWaiting();
            r.changed.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
    db_.removeOpenRead(this);
    reading_.reset();
}

void DataSet::fetchAll() const {
    if (!reading_)
        return;
    auto* self = const_cast<DataSet*>(this);
    try {
        self->takeArrived(true);
    } catch (...) {
        self->close();
        throw;
    }
    emit self->rowsAppended();
    if (current_ < 0 && rowsIn() > 0 && state_ == State::Browse) {
        self->current_ = 0;
        emit self->currentChanged(0);
    }
    emit self->loaded();
}

void DataSet::onArrived() {
    if (!reading_)
        return;
    const int before = rowsIn();
    bool done = false;
    try {
        done = takeArrived(false);
    } catch (const DbError& e) {
        close();
        emit loadFailed(e.text());
        return;
    } catch (const std::bad_alloc&) {
        close();
        emit loadFailed(QStringLiteral("读取数据失败：内存不足"));
        return;
    }
    if (rowsIn() > before || done)
        emit rowsAppended();
    // The first rows of a select that gave none at first.
    if (current_ < 0 && rowsIn() > 0 && state_ == State::Browse) {
        current_ = 0;
        emit currentChanged(0);
    }
    if (done)
        emit loaded();
}

void DataSet::refresh() {
    if (sql_.isEmpty())
        return;
    int keep = current_;
    load(sql_, params_);
    state_ = State::Browse;
    current_ = rowCount() == 0 ? -1 : std::clamp(keep, 0, rowCount() - 1);
    emit reset();
    emit currentChanged(current_);
}

bool DataSet::refreshCurrent(const QString& sql, const QVariantList& params) {
    if (current_ < 0 || state_ != State::Browse)
        return false;
    auto r = db_.first(sql, params);
    if (!r)
        return false;
    if (r->columns().names() != columns_->names())
        throw DbError(QStringLiteral("the row read again has other columns than the list"));
    setStored(stored(current_), *r);
    remade(current_);
    emit rowChanged(current_);
    return true;
}

void DataSet::close() {
    endStream();
    appendValues_.clear();
    columns_.reset();
    clearStore();
    current_ = -1;
    state_ = State::Browse;
    emit reset();
    emit currentChanged(current_);
}

int DataSet::appendStored(const Row& row) {
    rowsMoved();
    const int at = stored_;
    const int n = std::min(static_cast<int>(store_.size()), row.columns().size());
    for (int c = 0; c < static_cast<int>(store_.size()); ++c) {
        store_[c].grow();
        store_[c].setValue(at, at + 1, c < n ? row.value(c) : QVariant());
    }
    ++stored_;
    return at;
}

void DataSet::setStored(int at, const Row& row) {
    rowsMoved();
    const int n = std::min(static_cast<int>(store_.size()), row.columns().size());
    for (int c = 0; c < n; ++c) {
        // A text written again would take new bytes of its column's buffer.
        const QVariant now = store_[c].value(at);
        const QVariant v = row.value(c);
        if (now.typeId() == v.typeId() && now == v)
            continue;
        store_[c].setValue(at, stored_, v);
    }
}

// Row `at` of the store, just appended, is shown at `i`.
void DataSet::insertShown(int i, int at) {
    rowsMoved();
    if (!ordered_) {
        if (i == stored_ - 1 && at == stored_ - 1)
            return;
        order_.resize(stored_ - 1);
        std::iota(order_.begin(), order_.end(), 0);
        ordered_ = true;
    }
    order_.insert(order_.begin() + i, at);
    // The rows made for currentRow() move with their rows.
    std::map<int, std::unique_ptr<Row>> moved;
    for (auto& [shown, row] : made_)
        moved.emplace(shown >= i ? shown + 1 : shown, std::move(row));
    made_ = std::move(moved);
}

void DataSet::removeShown(int i) {
    rowsMoved();
    if (!ordered_) {
        order_.resize(stored_);
        std::iota(order_.begin(), order_.end(), 0);
        ordered_ = true;
    }
    order_.erase(order_.begin() + i);
    std::map<int, std::unique_ptr<Row>> moved;
    for (auto& [shown, row] : made_)
        if (shown != i)
            moved.emplace(shown > i ? shown - 1 : shown, std::move(row));
    made_ = std::move(moved);
}

void DataSet::forgetMade() const {
    made_.clear();
}

// A row made for currentRow() reads the row's new values in place, as a
// reference to it did when rows were kept whole.
void DataSet::remade(int i) const {
    auto it = made_.find(i);
    if (it != made_.end())
        *it->second = row(i);
}

Row DataSet::row(int i) const {
    if (i >= rowsIn())
        fetchAll();
    if (i < 0 || i >= rowsIn())
        throw DbError(QStringLiteral("no row %1 in the list").arg(i));
    const int at = stored(i);
    QVariantList values;
    values.reserve(static_cast<qsizetype>(store_.size()));
    for (const Column& c : store_)
        values.append(c.value(at));
    return Row(columns_, std::move(values));
}

QVariant DataSet::cell(int i, int column) const {
    return store_[column].value(stored(i));
}

qint64 DataSet::bytesHeld() const {
    qint64 held = static_cast<qint64>(order_.capacity() * sizeof(int));
    for (const Column& c : store_)
        held += c.bytesHeld();
    for (const auto& [i, row] : made_)
        held += sizeof(Row) + row->values().size() * sizeof(QVariant);
    return held;
}

void DataSet::setCurrent(int i) {
    if (i >= rowsIn())
        fetchAll();
    if (i < -1 || i >= rowsIn() || i == current_)
        return;
    current_ = i;
    emit currentChanged(current_);
}

const Row& DataSet::currentRow() const {
    if (current_ < 0)
        throw DbError(QStringLiteral("no current row"));
    auto it = made_.find(current_);
    if (it != made_.end())
        return *it->second;
    // A few rows are kept made, for the references callers hold to them;
    // a walk through the whole list must not make it all.
    if (made_.size() >= 64)
        made_.clear();
    return *made_.emplace(current_, std::make_unique<Row>(row(current_))).first->second;
}

QVariant DataSet::value(QStringView column) const {
    if (state_ != State::Browse)
        return pending_.value(column);
    if (current_ < 0)
        throw DbError(QStringLiteral("no current row"));
    return cell(current_, columns_->index(column));
}

namespace {

// One sort key of one row, taken out of the store once per sort. A sum past
// what a REAL keeps (a Currency) is a number compared by its ten-thousandths.
struct SortValue {
    enum Kind : quint8 { Null, Number, Money, Text } kind = Null;
    double number = 0;
    qint64 raw = 0; // Money
    int text = -1;
    bool numeric() const { return kind == Number || kind == Money; }
    // Exact for every 64-bit whole, near enough for a double's order.
    long double tenThousandths() const {
        return kind == Money ? static_cast<long double>(raw) : static_cast<long double>(number) * Currency::Scale;
    }
};

int compareValues(const SortValue& a, const SortValue& b, const std::vector<QString>& texts) {
    if (a.kind == SortValue::Null || b.kind == SortValue::Null)
        return a.kind == b.kind ? 0 : (a.kind == SortValue::Null ? -1 : 1);
    if (a.kind == SortValue::Number && b.kind == SortValue::Number)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (a.kind == SortValue::Money && b.kind == SortValue::Money)
        return a.raw < b.raw ? -1 : (a.raw > b.raw ? 1 : 0);
    if (a.numeric() && b.numeric()) {
        const long double x = a.tenThousandths(), y = b.tenThousandths();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const auto shown = [&](const SortValue& v) {
        return v.kind == SortValue::Text    ? texts[v.text]
               : v.kind == SortValue::Money ? Currency::fromRaw(v.raw).toString()
                                            : QString::number(v.number);
    };
    return QString::compare(shown(a), shown(b));
}

// A sort given up for a later one: thrown out of the comparison.
struct SortStopped {};

} // namespace

// A sort's work, shared with the thread that runs it: copies of the key
// columns and of the order shown, so that nothing the list holds is read
// off the window's thread.
struct DataSet::SortJob {
    QList<SortKey> keys;
    std::vector<Column> columns;
    std::vector<int> shown; // the stored row of each row shown
    std::vector<int> order; // the rows shown, in the sorted order
    std::atomic<bool> stop = false;
    bool stopped = false;
};

void DataSet::sortRows(SortJob& job) {
    const int n = static_cast<int>(job.shown.size());
    const auto& keys = job.keys;
    std::vector<std::vector<SortValue>> values(keys.size());
    std::vector<bool> ascending(keys.size());
    // A text shared down a column is decoded once.
    std::vector<QString> texts;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const Column& c = job.columns[k];
        std::unordered_map<quint32, int> decoded;
        ascending[k] = keys[k].ascending;
        auto& column = values[k];
        column.resize(n);
        for (int r = 0; r < n; ++r) {
            if (r % 4096 == 0 && job.stop.load(std::memory_order_relaxed))
                throw SortStopped{};
            const int at = job.shown[r];
            SortValue& sv = column[r];
            switch (c.kindAt(at)) {
            case Column::Null:
                break;
            case Column::Integer:
                sv.kind = SortValue::Number;
                sv.number = static_cast<double>(static_cast<qint64>(c.wide[at]));
                break;
            case Column::Real:
                sv.kind = SortValue::Number;
                sv.number = std::bit_cast<double>(c.wide[at]);
                break;
            case Column::Text: {
                sv.kind = SortValue::Text;
                auto [it, added] = decoded.try_emplace(c.narrow[at], static_cast<int>(texts.size()));
                if (added)
                    texts.push_back(c.text(c.narrow[at]));
                sv.text = it->second;
                break;
            }
            case Column::Other: {
                const QVariant v = c.others.value(at);
                if (v.isNull()) {
                    sv.kind = SortValue::Null;
                } else if (v.typeId() == QMetaType::QString) {
                    sv.kind = SortValue::Text;
                    sv.text = static_cast<int>(texts.size());
                    texts.push_back(v.toString());
                } else if (v.metaType() == QMetaType::fromType<Currency>()) {
                    sv.kind = SortValue::Money;
                    sv.raw = v.value<Currency>().raw();
                } else {
                    sv.kind = SortValue::Number;
                    sv.number = v.toDouble();
                }
                break;
            }
            }
        }
    }
    // Each distinct text is ranked once: two texts then compare as two
    // whole numbers, not character by character at every comparison.
    std::vector<int> byText(texts.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(),
              [&](int l, int r) { return QString::compare(texts[l], texts[r]) < 0; });
    std::vector<int> rank(texts.size());
    for (size_t i = 0; i < byText.size(); ++i)
        rank[byText[i]] =
            i > 0 && texts[byText[i]] == texts[byText[i - 1]] ? rank[byText[i - 1]] : static_cast<int>(i);
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
        if (job.stop.load(std::memory_order_relaxed))
            throw SortStopped{};
        for (size_t k = 0; k < values.size(); ++k) {
            const SortValue &a = values[k][l], &b = values[k][r];
            const int c = a.kind == SortValue::Text && b.kind == SortValue::Text
                              ? (rank[a.text] < rank[b.text]   ? -1
                                 : rank[a.text] > rank[b.text] ? 1
                                                               : 0)
                              : compareValues(a, b, texts);
            if (c != 0)
                return ascending[k] ? c < 0 : c > 0;
        }
        return false;
    });
    job.order = std::move(order);
}

std::shared_ptr<DataSet::SortJob> DataSet::sortJob(const QList<SortKey>& keys) const {
    auto job = std::make_shared<SortJob>();
    job->keys = keys;
    for (const SortKey& k : keys)
        job->columns.push_back(store_[columns_->index(k.column)]);
    const int n = rowsIn();
    job->shown.resize(n);
    for (int i = 0; i < n; ++i)
        job->shown[i] = stored(i);
    return job;
}

void DataSet::applyOrder(const SortJob& job) {
    const int n = static_cast<int>(job.order.size());
    std::vector<int> sorted(n);
    int newCurrent = current_ < 0 ? -1 : 0;
    for (int i = 0; i < n; ++i) {
        if (job.order[i] == current_)
            newCurrent = i;
        sorted[i] = job.shown[job.order[i]];
    }
    order_ = std::move(sorted);
    ordered_ = true;
    sortedBy_ = job.keys;
    forgetMade();
    current_ = newCurrent;
    emit reset();
    emit currentChanged(current_);
}

void DataSet::sort(const QList<SortKey>& keys) {
    if (keys.isEmpty() || rowCount() < 2)
        return;
    stopSort();
    auto job = sortJob(keys);
    sortRows(*job);
    applyOrder(*job);
}

void DataSet::sortApart(const QList<SortKey>& keys) {
    if (keys.isEmpty() || rowCount() < 2)
        return;
    if (sortJob_ ? sortJob_->keys == keys : sortedBy_ == keys)
        return;
    if (rowCount() < sortApartFrom_) {
        sort(keys);
        emit sorted();
        return;
    }
    stopSort();
    auto job = sortJob(keys);
    sortJob_ = job;
    sorter_ = std::thread([this, job] {
        try {
            sortRows(*job);
        } catch (const SortStopped&) {
            // Given up by the window, which is waiting for this thread.
            return;
        } catch (const std::bad_alloc&) {
            job->stopped = true;
        }
        QMetaObject::invokeMethod(
            this, [this, job] { sortArrived(job); }, Qt::QueuedConnection);
    });
}

void DataSet::sortArrived(const std::shared_ptr<SortJob>& job) {
    // A sort given up since, for a later one or a change of the rows.
    if (job != sortJob_)
        return;
    if (sorter_.joinable())
        sorter_.join();
    sortJob_.reset();
    // Out of memory: the rows stay in their order, as a sort that failed.
    if (job->stopped)
        return;
    applyOrder(*job);
    emit sorted();
}

void DataSet::stopSort() {
    if (sortJob_)
        sortJob_->stop = true;
    if (sorter_.joinable())
        sorter_.join();
    sortJob_.reset();
}

void DataSet::rowsMoved() {
    stopSort();
    sortedBy_.clear();
}

Currency DataSet::sum(QStringView column) const {
    fetchAll();
    if (!columns_)
        return {};
    const Column& c = store_[columns_->index(column)];
    // Wide on the way: rows of both signs in any order give the one sum.
    MoneyTotal total;
    for (int r = 0; r < rowsIn(); ++r) {
        const int at = stored(r);
        switch (c.kindAt(at)) {
        case Column::Null:
            break;
        case Column::Integer:
            total.add(Currency(1), static_cast<qint64>(c.wide[at]));
            break;
        case Column::Real:
            total += Currency::fromDouble(std::bit_cast<double>(c.wide[at]));
            break;
        default:
            total += MoneyValue(c.value(at));
            break;
        }
    }
    return total.value();
}

void DataSet::append() {
    if (!columns_)
        throw DbError(QStringLiteral("the list is not open"));
    QVariantList empty;
    for (int i = 0; i < columns_->size(); ++i)
        empty << QVariant();
    pending_ = Row(columns_, empty);
    changed_.clear();
    state_ = State::Insert;
    for (const auto& [column, value] : appendValues_)
        setValue(column, value);
}

void DataSet::edit() {
    pending_ = currentRow();
    changed_.clear();
    state_ = State::Edit;
}

void DataSet::setValue(QStringView column, const QVariant& v) {
    if (state_ == State::Browse)
        throw DbError(QStringLiteral("the row is not being edited"));
    int i = columns_->index(column);
    pending_.values()[i] = v;
    if (!changed_.contains(i))
        changed_.append(i);
}

void DataSet::post() {
    if (state_ == State::Browse)
        return;
    if (table_.isEmpty())
        throw DbError(QStringLiteral("the list has no table to write to"));
    const QStringList& names = columns_->names();
    int idCol = columns_->find(u"id");
    QVariantList params;
    if (state_ == State::Insert) {
        QStringList cols, marks;
        for (int i : changed_) {
            if (i == idCol)
                continue;
            cols << names[i];
            marks << QStringLiteral("?");
            params << pending_.value(i);
        }
        QString sql = cols.isEmpty() ? QStringLiteral("insert into %1 default values").arg(table_)
                                     : QStringLiteral("insert into %1 (%2) values (%3)")
                                           .arg(table_, cols.join(u','), marks.join(u','));
        db_.exec(sql, params);
        if (idCol >= 0) {
            pending_.values()[idCol] = db_.lastInsertId();
            readBack(pending_);
        }
        const int shown = rowCount();
        insertShown(shown, appendStored(pending_));
        current_ = shown;
        state_ = State::Browse;
        if (idCol >= 0)
            undoOnRollback(pending_.value(idCol), std::nullopt);
        emit rowInserted(current_);
        emit currentChanged(current_);
        return;
    }
    if (idCol < 0)
        throw DbError(QStringLiteral("the list has no id column"));
    QStringList sets;
    for (int i : changed_) {
        if (i == idCol)
            continue;
        sets << names[i] + QStringLiteral("=?");
        params << pending_.value(i);
    }
    if (!sets.isEmpty()) {
        params << pending_.value(idCol);
        db_.exec(QStringLiteral("update %1 set %2 where id=?").arg(table_, sets.join(u',')), params);
        readBack(pending_);
    }
    Row before = row(current_);
    setStored(stored(current_), pending_);
    remade(current_);
    state_ = State::Browse;
    undoOnRollback(pending_.value(idCol), before);
    emit rowChanged(current_);
}

// What a dialog posts is whatever type its box gave (text, money, a bool);
// the row must hold what a load from the table would hold, or the grid, the
// footer sums and every later check read it differently.
void DataSet::readBack(Row& row) {
    auto stored = db_.first(QStringLiteral("select * from %1 where id=?").arg(table_), {row.value(u"id")});
    if (!stored)
        return;
    const Columns& from = stored->columns();
    for (int i = 0; i < from.size(); ++i) {
        int to = columns_->find(from.names().at(i));
        if (to >= 0)
            row.values()[to] = stored->value(i);
    }
}

// A post inside a transaction that later rolls back must not stay in the
// list: the row goes back to what it was, or away when it was appended.
void DataSet::undoOnRollback(const QVariant& id, std::optional<Row> before) {
    QPointer<DataSet> self(this);
    db_.onRollback([self, id, before = std::move(before)]() {
        if (!self)
            return;
        int idCol = self->columns_ ? self->columns_->find(u"id") : -1;
        if (idCol < 0)
            return;
        for (int i = 0; i < self->rowCount(); ++i) {
            if (self->cell(i, idCol) != id)
                continue;
            if (before) {
                self->setStored(self->stored(i), *before);
                self->remade(i);
                emit self->rowChanged(i);
            } else {
                self->removeShown(i);
                if (self->current_ >= self->rowCount())
                    self->current_ = self->rowCount() - 1;
                emit self->rowRemoved(i);
                emit self->currentChanged(self->current_);
            }
            return;
        }
    });
}

void DataSet::cancel() {
    state_ = State::Browse;
    changed_.clear();
}

void DataSet::removeCurrent() {
    const Row r = currentRow();
    if (table_.isEmpty())
        throw DbError(QStringLiteral("the list has no table to write to"));
    db_.exec(QStringLiteral("delete from %1 where id=?").arg(table_), {r.value(u"id")});
    int gone = current_;
    QPointer<DataSet> self(this);
    db_.onRollback([self, gone, row = r]() {
        if (!self || !self->columns_)
            return;
        int at = std::min(gone, self->rowCount());
        self->insertShown(at, self->appendStored(row));
        self->current_ = at;
        emit self->rowInserted(at);
        emit self->currentChanged(at);
    });
    removeShown(gone);
    current_ = rowCount() == 0 ? -1 : std::min(gone, rowCount() - 1);
    emit rowRemoved(gone);
    emit currentChanged(current_);
}
