#include "editor/ParameterFollowers.h"
#include "editor/FollowedParameter.h"

#include <algorithm>

void ParameterFollowers::add (FollowedParameter& follower)
{
    followers.push_back (&follower);
}

void ParameterFollowers::remove (FollowedParameter& follower)
{
    followers.erase (std::remove (followers.begin(), followers.end(), &follower), followers.end());
}

void ParameterFollowers::showChangedValues()
{
    // By index: a control's change handler may add or remove followers while they are shown.
    for (size_t i = 0; i < followers.size(); ++i)
        followers[i]->showIfChanged();
}
