#include "shell/StateChecksum.h"

#include <array>
#include <vector>

#include "platform/Checksum.h"
#include "shell/StateReport.h"

namespace estirpe::shell {

namespace {

// The variables that the state dump leaves out, with names of their own here.
std::vector<StateField> AllFields(const Program& program) {
  std::vector<StateField> fields = StateFields(program);
  fields.push_back({"dataPosition", std::to_string(program.data.Position())});
  fields.push_back({"screenName", program.shell.screenName});
  return fields;
}

// FNV-1a's low bits mix poorly on their own: its value is stirred before a few bits are taken.
std::uint64_t Stirred(const platform::Checksum& hash) {
  std::uint64_t bits = hash.Value();
  bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9ULL;
  bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebULL;
  return bits ^ (bits >> 31);
}

// A bucket by the name alone, so that a variable stays in its bucket when others come or go.
// The salt is one that leaves no bucket empty and none with more than five of the variables.
std::size_t BucketOf(std::string_view name) {
  static_assert(kVariableBuckets == 16, "four bits choose the bucket");
  constexpr std::uint64_t kSalt = 34;
  platform::Checksum hash;
  hash.Add(kSalt);
  hash.Add(name);
  return static_cast<std::size_t>(Stirred(hash) >> 60);
}

char Digit(const platform::Checksum& hash) {
  return "0123456789abcdef"[Stirred(hash) >> 60];
}

constexpr std::array<const char*, platform::kMachineParts> kMachinePartNames = {
    "the memory", "the video", "the speaker", "the keys", "the random numbers"};

bool IsPartText(std::string_view parts) {
  return parts.size() == kStateParts &&
         parts.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

std::uint64_t StateChecksum(const Program& program) {
  platform::Checksum hash;
  program.machine.HashState(hash);
  // The state dump names every variable of the program; what it leaves out is added here.
  hash.Add(StateJson(program));
  hash.Add(program.data.Position());
  hash.Add(program.shell.screenName);
  return hash.Value();
}

StateSums SplitStateChecksum(const Program& program) {
  StateSums sums{StateChecksum(program), {}};
  for (int part = 0; part < platform::kMachineParts; ++part) {
    platform::Checksum hash;
    program.machine.HashPart(static_cast<platform::MachinePart>(part), hash);
    sums.parts += Digit(hash);
  }
  std::array<platform::Checksum, kVariableBuckets> buckets;
  for (const StateField& field : AllFields(program)) {
    platform::Checksum& hash = buckets[BucketOf(field.name)];
    hash.Add(field.name);
    hash.Add(field.value);
  }
  for (const platform::Checksum& hash : buckets) sums.parts += Digit(hash);
  return sums;
}

std::string StateDifferences(const Program& program, std::string_view recorded,
                             std::string_view now) {
  if (!IsPartText(recorded) || !IsPartText(now)) {
    return "the recording's parts are not laid out as this program's";
  }
  std::vector<std::string> differing;
  for (std::size_t part = 0; part < kMachinePartNames.size(); ++part) {
    if (recorded[part] != now[part]) differing.emplace_back(kMachinePartNames[part]);
  }
  std::array<std::vector<std::string>, kVariableBuckets> names;
  for (const StateField& field : AllFields(program)) {
    names[BucketOf(field.name)].push_back(field.name);
  }
  for (std::size_t bucket = 0; bucket < kVariableBuckets; ++bucket) {
    const std::size_t at = platform::kMachineParts + bucket;
    if (recorded[at] == now[at] || names[bucket].empty()) continue;
    const std::vector<std::string>& some = names[bucket];
    std::string text = some.size() == 1 ? "" : "one of ";
    for (std::size_t i = 0; i < some.size(); ++i) {
      text += (i == 0 ? "" : i + 1 == some.size() ? " or " : ", ") + some[i];
    }
    differing.push_back(text);
  }
  std::string text;
  for (std::size_t i = 0; i < differing.size(); ++i) {
    text += (i == 0 ? "" : "; ") + differing[i];
  }
  return text;
}

}  // namespace estirpe::shell
