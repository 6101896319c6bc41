# End-to-end runs of the whole game headless: driver scripts under tests/e2e, each test one
# or more vornrun processes on one fresh data folder (run.sh).
set(e2e_dir ${CMAKE_CURRENT_LIST_DIR})
function(vorn_e2e name)
  set(scripts)
  foreach(s ${ARGN})
    list(APPEND scripts ${e2e_dir}/${s})
  endforeach()
  add_test(NAME e2e.${name}
           COMMAND sh ${e2e_dir}/run.sh $<TARGET_FILE:vornrun> ${CMAKE_CURRENT_BINARY_DIR}/e2e/${name} ${scripts})
  set_tests_properties(e2e.${name} PROPERTIES TIMEOUT 240 LABELS e2e)
endfunction()

vorn_e2e(MenuToWin menu_to_win.drive)
vorn_e2e(BossTowerToWin boss_tower_to_win.drive)
vorn_e2e(ReviveWithShield revive_with_shield.drive)
vorn_e2e(ReviveInPitClimbsOut revive_in_pit.drive)
vorn_e2e(LoseSkip lose_skip.drive)
vorn_e2e(LoseRestartAfterInterstitial lose_restart.drive)
vorn_e2e(RatePopupSchedule rate_schedule.drive)
vorn_e2e(OfflineCachedRemoteConfig online_first.drive offline_cached.drive)
vorn_e2e(EveryAdFailing ads_failing.drive)
vorn_e2e(QuitAndRelaunchKeepsProgress quit_run.drive relaunch.drive)
vorn_e2e(KillAfterFocusLossKeepsProgress kill_run.drive relaunch.drive)
vorn_e2e(AnalyticsStreamOrder analytics_order.drive)
vorn_e2e(BoosterOfferCoolDown booster_cooldown.drive)

# The app's tests run the executable itself where a run must be a process of its own.
target_compile_definitions(app_tests PRIVATE VORN_RUN_BINARY="$<TARGET_FILE:vornrun>")
add_dependencies(app_tests vornrun)
