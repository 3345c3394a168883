#pragma once

#include "numero.h"
#include "run/proprietario.h"
#include "stringa.h"

#include <mutex>
#include <string>
#include <vector>

struct Report {
    numero start;
    numero end;
    numero progress;
};

// Records every progress report; any number of runs may report at once.
class RecordingOwner : public Proprietario {
public:
    void ReportProgress(numero start, numero end, numero progress) override
    {
        const std::lock_guard lock(mutex_);
        reports_.push_back({start, end, progress});
    }

    void ReportFailure(stringa message) override
    {
        const std::lock_guard lock(mutex_);
        failures_.emplace_back(message.text());
    }

    void ReportNotice(stringa message) override
    {
        const std::lock_guard lock(mutex_);
        notices_.emplace_back(message.text());
    }

    std::vector<Report> Reports()
    {
        const std::lock_guard lock(mutex_);
        return reports_;
    }

    std::vector<std::string> Failures()
    {
        const std::lock_guard lock(mutex_);
        return failures_;
    }

    std::vector<std::string> Notices()
    {
        const std::lock_guard lock(mutex_);
        return notices_;
    }

private:
    std::mutex mutex_;
    std::vector<Report> reports_;
    std::vector<std::string> failures_;
    std::vector<std::string> notices_;
};
