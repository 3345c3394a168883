#include "round_record.h"

#include "written_markers.h"

std::string RunRecord::Told() const
{
    std::string text = "machine " + std::to_string(Machine) + ": generatore_zorlanda";
    for (const std::string& argument : Arguments)
        text += " " + argument;
    text += Killed ? ", killed," : "";
    if (!Ended)
        text += " still at work";
    else
        text += Status < 0 ? " ended by signal " + std::to_string(-Status) : " ended with " + std::to_string(Status);
    return text + "\n" + Out + Err;
}

std::string RoundRecord::Summary() const
{
    std::string text;
    for (const RunRecord& run : Runs) {
        text += "  " + run.Told().substr(0, run.Told().find('\n')) + "; wrote";
        for (const std::uint64_t marker : WrittenMarkers(run.Err))
            text += " " + std::to_string(marker);
        text += "\n";
    }
    return text;
}
