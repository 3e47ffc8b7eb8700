/*
 * Plays another X11 program that owns the clipboard or is the source of an XDND drag, over a
 * connection of its own. The constructor makes the window and the atoms, fetches a server time and
 * then starts a thread. ownClipboard and dropOn claim a selection from the caller's thread; what
 * other programs then ask arrives as events at run(), which answers, sends large data in
 * increments and follows the drag to its end. The drag's state is shared by both threads behind
 * dropLock, while the list of transfers belongs to run() alone.
 */
#include "XSelectionOwner.h"

#include "Platform/X11Connection.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Format 32 makes the five words the message's whole 20 bytes. With an empty event mask the server
// delivers it to the client that created the target window.
void sendClientMessage(xcb_connection_t *c, xcb_window_t to, xcb_atom_t type, const uint32_t (&words)[5])
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = to;
    message.type = type;
    std::memcpy(message.data.data32, words, sizeof words);
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
}

} // namespace

// The offers, atoms and time are settled before the thread starts and don't change afterwards, so
// both threads read them without a lock.
struct XSelectionOwner::State {
    xcb_connection_t *c = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    xcb_atom_t clipboard, targets, incr, xdndSelection, xdndEnter, xdndPosition, xdndStatus, xdndDrop, xdndFinished,
        xdndLeave, xdndActionCopy, xdndTypeList;
    QList<Offer> offers;
    // Runs parallel to `offers`: the index of an atom is the index of its offer.
    std::vector<xcb_atom_t> offerAtoms;
    Pace pace;
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        QByteArray data;
        qsizetype sent = 0;
        int increments = 0;
        // Set once the empty increment is written, not when the last bytes are.
        bool ended = false;
        // The next increment is due then, once the last was taken.
        std::optional<Clock::time_point> due;
        bool drop = false;
    };
    std::vector<Transfer> transfers;
    // Guards the three fields below.
    std::mutex dropLock;
    xcb_window_t dropTarget = XCB_WINDOW_NONE;
    bool dropSent = false;
    bool dragging = false;
};

XSelectionOwner::XSelectionOwner(const QByteArray &display, QList<Offer> offers, Pace pace)
    : m_state(std::make_unique<State>())
{
    State &s = *m_state;
    s.c = xcb_connect(display.constData(), nullptr);
    s.offers = std::move(offers);
    s.pace = pace;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(s.c)).data->root;
    s.window = xcb_generate_id(s.c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(s.c, XCB_COPY_FROM_PARENT, s.window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    s.clipboard = X11Connection::atom(s.c, "CLIPBOARD");
    s.targets = X11Connection::atom(s.c, "TARGETS");
    s.incr = X11Connection::atom(s.c, "INCR");
    s.xdndSelection = X11Connection::atom(s.c, "XdndSelection");
    s.xdndEnter = X11Connection::atom(s.c, "XdndEnter");
    s.xdndPosition = X11Connection::atom(s.c, "XdndPosition");
    s.xdndStatus = X11Connection::atom(s.c, "XdndStatus");
    s.xdndDrop = X11Connection::atom(s.c, "XdndDrop");
    s.xdndFinished = X11Connection::atom(s.c, "XdndFinished");
    s.xdndLeave = X11Connection::atom(s.c, "XdndLeave");
    s.xdndActionCopy = X11Connection::atom(s.c, "XdndActionCopy");
    s.xdndTypeList = X11Connection::atom(s.c, "XdndTypeList");
    for (const Offer &offer : s.offers)
        s.offerAtoms.push_back(X11Connection::atom(s.c, offer.target.constData()));
    // A time of the server's own, as a program takes from the event that
    // made it copy: a property change on its window tells it.
    xcb_change_property(s.c, XCB_PROP_MODE_APPEND, s.window, s.targets, XCB_ATOM_ATOM, 32, 0, nullptr);
    // Without the flush the request could stay in xcb's buffer while the loop waits for its event.
    xcb_flush(s.c);
    while (xcb_generic_event_t *event = xcb_wait_for_event(s.c)) {
        // The top bit marks an event another client sent, so it is masked off before comparing:
        // 0x9c & 0x7f is 28, a PropertyNotify.
        const bool told = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (told)
            s.time = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
        std::free(event);
        if (told)
            break;
    }
    // Started last: from here on run() takes the events, and would otherwise compete for the one
    // awaited above.
    m_thread = std::thread([this] { run(); });
}

XSelectionOwner::~XSelectionOwner()
{
    m_stop = true;
    // run() uses the connection until it sees m_stop, so it must have ended before the disconnect.
    // Its sleep lasts 10 ms at most.
    m_thread.join();
    xcb_disconnect(m_state->c);
}

void XSelectionOwner::ownClipboard()
{
    State &s = *m_state;
    xcb_set_selection_owner(s.c, s.window, s.clipboard, s.time);
    // Waiting for a reply makes sure the server has handled the claim before this returns; who the
    // owner is goes unchecked.
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(s.c, xcb_get_selection_owner(s.c, s.clipboard), nullptr);
    std::free(owner);
}

// Sends only the enter and position messages. The drop itself follows from run(), once the target
// has answered with XdndStatus.
void XSelectionOwner::dropOn(std::uint32_t window, QPoint rootPoint)
{
    State &s = *m_state;
    {
        // Set before anything is sent, as the target's answer can reach run() at once and is
        // ignored while `dragging` is false.
        const std::lock_guard lock(s.dropLock);
        s.dropTarget = window;
        s.dragging = true;
    }
    xcb_set_selection_owner(s.c, s.window, s.xdndSelection, s.time);
    // More than three types are listed on the source's window.
    const bool listed = s.offerAtoms.size() > 3;
    if (listed)
        xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, s.window, s.xdndTypeList, XCB_ATOM_ATOM, 32,
                            uint32_t(s.offerAtoms.size()), s.offerAtoms.data());
    // The protocol version, 5, sits in the top byte, and bit 0 sends the target to the listed
    // types: four offers give 0x05000001, two give 0x05000000.
    uint32_t enter[5] = {s.window, (5u << 24) | (listed ? 1u : 0u), 0, 0, 0};
    for (size_t i = 0; i < 3 && i < s.offerAtoms.size(); ++i)
        enter[2 + i] = s.offerAtoms[i];
    sendClientMessage(s.c, window, s.xdndEnter, enter);
    // x goes in the high half and y in the low one: (300, 200) packs to 0x012C00C8. Both must be
    // non-negative and fit 16 bits.
    const uint32_t position[5] = {s.window, 0, (uint32_t(rootPoint.x()) << 16) | uint32_t(rootPoint.y()), s.time,
                                  s.xdndActionCopy};
    sendClientMessage(s.c, window, s.xdndPosition, position);
    xcb_flush(s.c);
}

// Each turn takes the events at hand, sends the increments that are due, then sleeps until an
// event comes or the next increment is near.
void XSelectionOwner::run()
{
    State &s = *m_state;
    const auto refuse = [&](const xcb_selection_request_event_t *request) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        // No property in the notice tells the requestor that it gets no data.
        notify.property = XCB_ATOM_NONE;
        xcb_send_event(s.c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
    };
    const auto answer = [&](const xcb_selection_request_event_t *request) {
        // Unlike a refusal, this sends nothing at all, so the requestor is left waiting.
        if (m_stalled)
            return;
        const bool drop = request->selection == s.xdndSelection;
        {
            // A drag's data is handed over only while the drag lasts.
            const std::lock_guard lock(s.dropLock);
            if (drop && !s.dragging) {
                refuse(request);
                return;
            }
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        notify.property = request->property;
        if (request->target == s.targets) {
            std::vector<xcb_atom_t> targets{s.targets};
            targets.insert(targets.end(), s.offerAtoms.begin(), s.offerAtoms.end());
            xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, XCB_ATOM_ATOM, 32,
                                uint32_t(targets.size()), targets.data());
        } else {
            qsizetype which = -1;
            for (size_t i = 0; i < s.offerAtoms.size(); ++i) {
                if (s.offerAtoms[i] == request->target)
                    which = qsizetype(i);
            }
            if (which < 0) {
                refuse(request);
                return;
            }
            const QByteArray &data = s.offers.at(which).data;
            // A chunk is the most one property takes: with a chunk of 1000, 1000 bytes go whole
            // and 1001 go in increments.
            if (data.size() <= s.pace.chunk) {
                xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, request->target,
                                    8, uint32_t(data.size()), data.constData());
                // Recorded as already ended, so nothing more is sent for it; it only shows
                // XdndFinished that data was handed over.
                if (drop)
                    s.transfers.push_back({request->requestor, request->property, request->target, data,
                                           data.size(), 0, true, std::nullopt, true});
            } else {
                // In increments: the requestor deletes the property to ask for each.
                const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                // Selected before the INCR property is written, so its deletion can't be missed.
                xcb_change_window_attributes(s.c, request->requestor, XCB_CW_EVENT_MASK, &events);
                // The INCR property holds the total size; no data goes until the requestor deletes
                // it.
                const uint32_t size = uint32_t(data.size());
                xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, s.incr, 32, 1,
                                    &size);
                s.transfers.push_back({request->requestor, request->property, request->target, data, 0, 0, false,
                                       std::nullopt, drop});
            }
        }
        // Sent after the property is written, because the requestor reads it on this notice.
        xcb_send_event(s.c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
    };
    // Writes the next piece. An empty one ends the transfer: 2500 bytes with a chunk of 1000 go as
    // 1000, 1000, 500 and 0, which counts as four increments.
    const auto sendIncrement = [&](State::Transfer &transfer) {
        // Cleared before the stall check, so a stalled transfer isn't tried again every turn;
        // another deletion has to set it.
        transfer.due.reset();
        // A negative m_stallAfter sets no limit, 0 holds back even the first piece, and 2 lets two
        // through.
        if (m_stalled || (m_stallAfter >= 0 && transfer.increments >= m_stallAfter))
            return;
        const qsizetype length = std::min<qsizetype>(s.pace.chunk, transfer.data.size() - transfer.sent);
        xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, transfer.type, 8,
                            uint32_t(length), transfer.data.constData() + transfer.sent);
        transfer.sent += length;
        ++transfer.increments;
        ++m_increments;
        if (length == 0)
            transfer.ended = true;
    };
    const auto dropEvent = [&](const xcb_client_message_event_t *message) {
        const std::lock_guard lock(s.dropLock);
        // The first status decides the drag: bit 0 set means the target accepts and gets the drop,
        // clear means it gets a leave and the drag ends. dropSent keeps later statuses from
        // sending either again.
        if (message->type == s.xdndStatus && !s.dropSent && s.dragging) {
            s.dropSent = true;
            if (message->data.data32[1] & 1) {
                const uint32_t drop[5] = {s.window, 0, s.time, 0, 0};
                sendClientMessage(s.c, s.dropTarget, s.xdndDrop, drop);
            } else {
                const uint32_t leave[5] = {s.window, 0, 0, 0, 0};
                sendClientMessage(s.c, s.dropTarget, s.xdndLeave, leave);
                s.dragging = false;
            }
        } else if (message->type == s.xdndFinished && s.dragging) {
            // The result is true only if at least one transfer was for a drop and all of those
            // have ended. A target that finishes without taking data, or between increments, gives
            // false.
            bool handedOver = false;
            bool allEnded = true;
            for (const State::Transfer &transfer : s.transfers) {
                if (!transfer.drop)
                    continue;
                handedOver = true;
                allEnded = allEnded && transfer.ended;
            }
            m_dropFinishedAfterHandOver = handedOver && allEnded;
            m_dropFinished = true;
            // The drag is over: its data goes with it.
            s.dragging = false;
        }
    };

    const int descriptor = xcb_get_file_descriptor(s.c);
    while (!m_stop) {
        // Emptied before sleeping, as events already in xcb's own queue don't wake poll().
        while (xcb_generic_event_t *event = xcb_poll_for_event(s.c)) {
            switch (event->response_type & 0x7f) {
            case XCB_SELECTION_REQUEST:
                answer(reinterpret_cast<xcb_selection_request_event_t *>(event));
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
                // Writing a property raises this event too; only a deletion means the requestor
                // took the piece.
                if (notify->state != XCB_PROPERTY_DELETE)
                    break;
                for (State::Transfer &transfer : s.transfers) {
                    // The first deletion takes the INCR notice, so data follows without a pause;
                    // later pieces wait for the pace. Ended transfers are passed over, so reusing
                    // the same property doesn't revive them.
                    if (!transfer.ended && transfer.requestor == notify->window && transfer.property == notify->atom)
                        transfer.due = Clock::now() + (transfer.increments == 0 ? std::chrono::milliseconds(0) : s.pace.pause);
                }
                break;
            }
            case XCB_CLIENT_MESSAGE:
                dropEvent(reinterpret_cast<xcb_client_message_event_t *>(event));
                break;
            default:
                break;
            }
            std::free(event);
        }
        // The longest sleep, which also bounds how late m_stop is noticed.
        auto wait = std::chrono::milliseconds(10);
        for (State::Transfer &transfer : s.transfers) {
            if (!transfer.due)
                continue;
            // The cast drops fractions, so with 0.6 ms left the piece goes now.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*transfer.due - Clock::now());
            if (left.count() <= 0)
                sendIncrement(transfer);
            else
                wait = std::min(wait, left);
        }
        // Answers and increments may still be in xcb's buffer; they must leave before the thread
        // sleeps.
        xcb_flush(s.c);
        pollfd fd{descriptor, POLLIN, 0};
        ::poll(&fd, 1, int(std::max<long long>(1, wait.count())));
    }
}
