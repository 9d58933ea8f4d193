// The messages of the host pipe: a free-form message ID (8-bit text, empty in
// every request of ours) and a bag of named values (TStreamStorage).
// IMessageData is the interface messages are passed by; ownership is shared
// (std::shared_ptr), a message lives while anyone holds it.
//
// A message is built by its sender, written once, and read by its receiver;
// one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "hostlink/stream_storage.h"

namespace av {

class IMessageData {
 public:
  virtual ~IMessageData() = default;
  virtual const std::string& MessageID() const = 0;
  virtual void SetMessageID(std::string id) = 0;
  virtual TStreamStorage& Data() = 0;
  virtual const TStreamStorage& Data() const = 0;
};

using MessageRef = std::shared_ptr<IMessageData>;

class TMessageData : public IMessageData {
 public:
  // An empty ID and no values.
  static MessageRef Create() { return std::make_shared<TMessageData>(); }

  const std::string& MessageID() const override { return message_id_; }
  void SetMessageID(std::string id) override { message_id_ = std::move(id); }
  TStreamStorage& Data() override { return data_; }
  const TStreamStorage& Data() const override { return data_; }

 private:
  std::string message_id_;
  TStreamStorage data_;
};

}  // namespace av
