#pragma once

#include <vector>

class FollowedParameter;

// Every parameter-bound control of one editor, brought up to date once per frame by the editor's
// timer (see FollowedParameter). Declared before the controls it follows, so it outlives them.
class ParameterFollowers
{
public:
    void add (FollowedParameter& follower);
    void remove (FollowedParameter& follower);

    // Shows, control by control, each parameter value that changed since the control last showed one.
    void showChangedValues();

private:
    std::vector<FollowedParameter*> followers;
};
