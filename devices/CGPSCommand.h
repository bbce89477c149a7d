#pragma once
// One command for the GPS receiver, waiting in the reader's ring until it goes out. It counts
// as done when its reply arrives or its time-out has passed; the reader then sends the next.
// The plain command is done at a "$>" prompt; the subclasses wait for other replies.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/CEvent.h"

class CGPSDataReader;

class CGPSCommand {
public:
    // On any GPS port but "COM2" (an external simulator on "COM4") a command never waits longer.
    static constexpr uint32_t kOtherPortTimeoutMs = 500;
    // The receiver takes at most this much of one command.
    static constexpr size_t kMaxLength = 256;

    // The time-out applies when the receiver's port is "COM2"; on any other port it is
    // kOtherPortTimeoutMs.
    CGPSCommand(CGPSDataReader* reader, std::string text, uint32_t timeoutMs);
    CGPSCommand(const CGPSCommand&) = delete;
    CGPSCommand& operator=(const CGPSCommand&) = delete;
    virtual ~CGPSCommand();

    // Puts the command into the reader's reply lists, just before it goes out.
    virtual void Register();
    // Called with each reply line of its lists while it is the reader's current command;
    // signals the reply event when the line completes it.
    virtual void CheckReply(const char* line);
    // "Configuring GPS... " and the command, as the reader's status text.
    virtual void ShowStatus();
    // Called when the reader takes the command off the line, sent or flushed unsent.
    virtual void Finish();
    // Replied to, or the time-out has passed since it went out (right across the tick wrap).
    virtual bool IsDone();

    const std::string& GetText() const { return m_text; }
    // The bytes that go out: the text, at most kMaxLength.
    size_t GetLength() const { return m_length; }
    void ClampLength(size_t maximum);
    uint32_t GetTimeout() const { return m_timeout; }
    uint32_t GetSentTick() const { return m_sentTick; }
    void SetSentTick(uint32_t tick) { m_sentTick = tick; }

    // A caller that waits for the reply keeps this: the event outlives the command, which the
    // reader deletes once it is done. Manual reset; signalled by the reply.
    std::shared_ptr<CEvent> GetReplyEvent() const { return m_replyEvent; }

    // The reply-list entry of every command: context is the command.
    static void OnReply(const char* line, void* context);

protected:
    bool IsReplied() const;
    bool HasTimedOut() const;

    CGPSDataReader* m_reader;
    std::string m_text;
    size_t m_length;
    uint32_t m_timeout;
    uint32_t m_sentTick = 0;
    std::shared_ptr<CEvent> m_replyEvent;
};
