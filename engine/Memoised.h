#pragma once

#include <tuple>

/** The last result of a pure function, worked out again only when its arguments change.

    The chain derives several per-block settings through pow and exp; on short host blocks those
    calls cost as much as the audio, although the controls behind them rarely move. A NaN argument
    never compares equal, so it is simply worked out every time. Real-time safe: no allocation. */
template <typename Result, typename... Arguments>
class Memoised
{
public:
    template <typename Function>
    const Result& operator() (Function&& function, Arguments... arguments) noexcept
    {
        std::tuple<Arguments...> key { arguments... };

        if (! valid || ! (key == lastArguments))
        {
            result = function (arguments...);
            lastArguments = key;
            valid = true;
        }

        return result;
    }

private:
    std::tuple<Arguments...> lastArguments {};
    Result result {};
    bool valid = false;
};
