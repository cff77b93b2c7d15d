// The user of a randomised session: keys for the main loop (paging, search, links, help,
// print, stray keys, bursts typed ahead) and answers for whatever the program asks, read off
// the screen: the Find field, the print dialog's questions and fields, the help box. Typed
// text never holds a '/', so an export name can only name a file in the working directory.
#pragma once
#include <string>
#include <vector>

#include "host/script/script_host.h"
#include "tests/fuzz/session/choices.h"
#include "tests/fuzz/session/document_maker.h"

namespace fuzz {

class UserModel {
 public:
  UserModel(Choices& choices, const DocumentPlan& plan, int maxKeys) : c_(choices), plan_(plan), maxKeys_(maxKeys) {}

  // Queues the next keys when the program waits and the script is empty. In the main loop
  // it queues nothing once the session has used its keys, which ends the session; inside a
  // command it then answers Esc and N in turn, which ends every prompt.
  void Supply(bool inCommand);
  // A command went on waiting after this many ending keys.
  bool Stuck() const { return endingKeys_ > kMaxEndingKeys; }
  // Every key queued, in the order the program receives them ("~" marks a key typed ahead).
  const std::vector<std::string>& Log() const { return log_; }

  static constexpr int kMaxEndingKeys = 200;

 private:
  bool OutOfKeys() const { return queued_ >= maxKeys_ || c_.Exhausted(); }
  void Queue(script::Key key, script::Arrival arrival = script::Arrival::OnWait);
  void Note(const std::string& what) { log_.push_back("[" + what + "]"); }
  void Type(const std::string& text);

  void MainKey(script::Arrival arrival);
  void MainKeys();
  void EditorAnswer();
  void FindAnswer();
  void NameAnswer();
  void PageLengthAnswer();
  void EditNoise();
  void EndEdit();
  void YesNoAnswer();
  void DestinationAnswer();
  void RangeAnswer();
  void HelpAnswer();
  void AnyAnswer();
  void TypedAheadForRun();
  std::string DocumentFragment();

  Choices& c_;
  const DocumentPlan& plan_;
  int maxKeys_;
  int queued_ = 0;
  int endingKeys_ = 0;
  std::vector<std::string> log_;
};

std::string KeyName(script::Key key);

}  // namespace fuzz
