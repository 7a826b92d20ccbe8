#pragma once

// The records of a dialogue's subjects: a subject the player can pick, with its retorts in the
// order they are spoken.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One spoken line of a subject: who says it and the text number of the line, which the
// interface looks up in the string table.
struct CDialogRetort {
    CDialogRetort(std::string speakerName, std::int32_t retortNumber)
        : speaker(std::move(speakerName)), number(retortNumber)
    {
    }
    virtual ~CDialogRetort() = default;
    CDialogRetort(const CDialogRetort&) = default;
    CDialogRetort(CDialogRetort&&) = default;
    CDialogRetort& operator=(const CDialogRetort&) = default;
    CDialogRetort& operator=(CDialogRetort&&) = default;

    std::string speaker;
    std::int32_t number = 0;
};

struct CDialogSubject {
    CDialogSubject(std::uint32_t subjectFlags, std::int32_t subjectNumber) : flags(subjectFlags), number(subjectNumber)
    {
    }
    virtual ~CDialogSubject() = default;
    CDialogSubject(const CDialogSubject&) = default;
    CDialogSubject(CDialogSubject&&) = default;
    CDialogSubject& operator=(const CDialogSubject&) = default;
    CDialogSubject& operator=(CDialogSubject&&) = default;

    std::uint32_t flags = 0;
    std::int32_t number = 0;
    std::vector<CDialogRetort> retorts;
};

// A subject as the manager lists it: its name, then its record.
struct CDialogSubjectEntry {
    std::string name;
    CDialogSubject subject;
};
